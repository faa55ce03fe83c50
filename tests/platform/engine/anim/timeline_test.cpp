// Timelines: the graph a director builds (mixers before clip behaviours), the
// hooks clips get when the director enters, pauses, resumes and leaves them,
// bindings, time changes and the wrap modes.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/engine/anim/playable_director.h"
#include "platform/engine/reflect/type_builder.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using Calls = std::vector<std::string>;

std::string Num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Logs "id.hook@localTime", and "id.frame@t>bound" with the bound object's name.
class RecBehaviour : public PlayableBehaviour {
public:
    std::shared_ptr<Calls> calls;
    std::string id;
    int firstFrame = 0;  // filled in by the track's mixer step
    std::function<void()> onFrame;
    void OnBehaviourPlay(const PlayableFrameInfo& i) override { calls->push_back(id + ".play@" + Num(i.time)); }
    void OnBehaviourPause(const PlayableFrameInfo& i) override { calls->push_back(id + ".pause@" + Num(i.time)); }
    void ProcessFrame(const PlayableFrameInfo& i, Object* bound) override {
        std::string who;
        if (auto* go = dynamic_cast<GameObject*>(bound)) who = ">" + go->Name();
        if (auto* c = dynamic_cast<Component*>(bound)) who = ">" + c->TypeName() + "@" + c->GetGameObject()->Name();
        calls->push_back(id + ".frame@" + Num(i.time) + who);
        if (onFrame) onFrame();
    }
};

class RecAsset : public PlayableAsset {
public:
    RecBehaviour templ;
    std::shared_ptr<PlayableBehaviour> CreatePlayable(PlayableGraph&, GameObject* owner) override {
        templ.calls->push_back(templ.id + ".create on " + owner->Name());
        return std::make_shared<RecBehaviour>(templ);  // each play gets a copy of the template
    }
};

// Prepares its clips' templates in the mixer step, as a track type does that
// reads the director's object.
class RecTrack : public TrackAsset {
public:
    std::shared_ptr<Calls> calls;
    std::shared_ptr<PlayableBehaviour> CreateTrackMixer(PlayableGraph& graph, GameObject* owner,
                                                        int inputCount) override {
        calls->push_back(Name() + ".mixer(" + std::to_string(inputCount) + ") on " + owner->Name());
        for (auto& clip : clips) std::static_pointer_cast<RecAsset>(clip.asset)->templ.firstFrame = 10;
        return TrackAsset::CreateTrackMixer(graph, owner, inputCount);
    }
};

class Player : public Component {};

class TimelineTest : public testing::WorldFixture {
protected:
    TimelineTest() {
        frameTime = 0.5f;
        world->Types().Register<Player>("Player");
    }
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<TimelineAsset> timeline = std::make_shared<TimelineAsset>();

    std::shared_ptr<RecTrack> Track(const std::string& name) {
        auto t = timeline->CreateTrack<RecTrack>(name);
        t->calls = calls;
        return t;
    }
    void Clip(const std::shared_ptr<RecTrack>& track, const std::string& id, double start, double duration) {
        auto asset = std::make_shared<RecAsset>();
        asset->templ.calls = calls;
        asset->templ.id = id;
        track->CreateClip(asset, start, duration);
    }
    PlayableDirector* Director(DirectorWrapMode mode = DirectorWrapMode::Hold) {
        return Make("director")->AddComponentWith<PlayableDirector>([&](PlayableDirector& d) {
            d.playableAsset = timeline;
            d.extrapolationMode = mode;
        });
    }
    Calls Take() { return std::exchange(*calls, Calls{}); }
};

TEST_F(TimelineTest, PlayBuildsEachTracksMixerBeforeItsClipBehaviours) {
    auto a = Track("A");
    Clip(a, "a1", 0, 1);
    Clip(a, "a2", 1, 1.5);
    auto b = Track("B");
    Clip(b, "b1", 1.5, 1.5);
    PlayableDirector* d = Director();
    EXPECT_EQ(d->Duration(), 3.0);
    d->Play();
    EXPECT_EQ(Take(), (Calls{"A.mixer(2) on director", "a1.create on director", "a2.create on director",
                             "B.mixer(1) on director", "b1.create on director"}));
    EXPECT_EQ(d->State(), PlayState::Playing);
    ASSERT_TRUE(d->Graph());
    EXPECT_EQ(d->Graph()->BehaviourCount(), 5u) << "two mixers and three clip behaviours";
    d->Play();
    EXPECT_TRUE(Take().empty()) << "Play while playing builds nothing";

    // The mixer step prepared the templates before the behaviours were copied from them.
    std::vector<int> seen;
    for (auto& clip : a->clips) seen.push_back(static_cast<RecAsset*>(clip.asset.get())->templ.firstFrame);
    EXPECT_EQ(seen, (std::vector<int>{10, 10}));
}

TEST_F(TimelineTest, ClipsGetPlayFrameAndPauseWhenEnteredPausedResumedAndLeft) {
    auto a = Track("A");
    Clip(a, "a1", 0, 1);
    Clip(a, "a2", 1, 1.5);
    auto b = Track("B");
    Clip(b, "b1", 1.5, 1.5);
    PlayableDirector* d = Director();
    d->Play();
    Take();

    Step();  // 0.5
    EXPECT_EQ(Take(), (Calls{"a1.play@0.5", "a1.frame@0.5"}));
    Step();  // 1.0: a1 ends where a2 begins
    EXPECT_EQ(Take(), (Calls{"a1.pause@1", "a2.play@0", "a2.frame@0"}));
    Step();  // 1.5
    EXPECT_EQ(Take(), (Calls{"b1.play@0", "a2.frame@0.5", "b1.frame@0"}));

    d->Pause();
    EXPECT_EQ(Take(), (Calls{"a2.pause@0.5", "b1.pause@0"}));
    EXPECT_EQ(d->State(), PlayState::Paused);
    Step(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(d->Time(), 1.5) << "a paused director's time stands";

    d->Play();  // resumes inside both clips; time runs again from the next frame
    Step();     // 2.0
    EXPECT_EQ(Take(), (Calls{"a2.play@1", "b1.play@0.5", "a2.frame@1", "b1.frame@0.5"}));
    Step();  // 2.5: a2 is left
    EXPECT_EQ(Take(), (Calls{"a2.pause@1.5", "b1.frame@1"}));
    Step();  // 3.0: the end; the director holds there
    EXPECT_EQ(Take(), (Calls{"b1.pause@1.5"}));
    EXPECT_EQ(d->State(), PlayState::Playing);
    EXPECT_EQ(d->Time(), 3.0);
    Step();
    EXPECT_TRUE(Take().empty());

    d->Stop();
    EXPECT_EQ(d->State(), PlayState::Stopped);
    EXPECT_EQ(d->Time(), 0.0);
    EXPECT_FALSE(d->Graph());
}

TEST_F(TimelineTest, StartingInsideAFrameEvaluatesItsStartTimeAndStopLeavesClips) {
    auto a = Track("A");
    Clip(a, "a1", 0, 2);
    struct Starter : Component {
        PlayableDirector* director = nullptr;
        bool go = false;
        void Update() override {
            if (go) director->Play();
            go = false;
        }
    };
    PlayableDirector* d = Director();
    auto* starter = Make("wiring")->AddComponent<Starter>();
    starter->director = d;
    Step(3);
    starter->go = true;
    Step();
    EXPECT_EQ(Take(), (Calls{"A.mixer(1) on director", "a1.create on director", "a1.play@0", "a1.frame@0"}));
    Step();
    EXPECT_EQ(Take(), (Calls{"a1.frame@0.5"}));
    d->Stop();
    EXPECT_EQ(Take(), (Calls{"a1.pause@0.5"}));
    d->Play();
    Step();
    EXPECT_EQ(Take(), (Calls{"A.mixer(1) on director", "a1.create on director", "a1.play@0.5", "a1.frame@0.5"}))
        << "a new play builds a new graph and starts from time 0";
    d->GetGameObject()->SetActive(false);
    EXPECT_EQ(Take(), (Calls{"a1.pause@0.5"})) << "deactivating the director stops it";
    EXPECT_EQ(d->State(), PlayState::Stopped);
}

TEST_F(TimelineTest, SettingTimeInsideTheClipOnlyProcessesAndOutsideLeavesIt) {
    auto a = Track("A");
    Clip(a, "a1", 0, 1);
    Clip(a, "a2", 1, 1);
    PlayableDirector* d = Director();
    d->Play();
    Step();
    Take();
    d->SetTime(0.25);
    Step();
    EXPECT_EQ(Take(), (Calls{"a1.frame@0.75"})) << "moving within the clip does not replay it";
    d->SetTime(1.0);
    Step();
    EXPECT_EQ(Take(), (Calls{"a1.pause@1", "a2.play@0.5", "a2.frame@0.5"}));
}

TEST_F(TimelineTest, WrapModesAtTheEnd) {
    auto a = Track("A");
    Clip(a, "c", 0, 1);
    struct Case {
        DirectorWrapMode mode;
        Calls atEnd;
        PlayState state;
        double time;
    };
    const Case cases[] = {
        {DirectorWrapMode::Hold, {"c.pause@1"}, PlayState::Playing, 1.0},
        {DirectorWrapMode::None, {"c.pause@1"}, PlayState::Stopped, 0.0},
        {DirectorWrapMode::Loop, {"c.pause@1", "c.play@0", "c.frame@0"}, PlayState::Playing, 0.0},
    };
    for (const Case& k : cases) {
        PlayableDirector* d = Director(k.mode);
        d->Play();
        Step();
        Take();
        Step();  // 1.0: the end of the timeline
        EXPECT_EQ(Take(), k.atEnd) << static_cast<int>(k.mode);
        EXPECT_EQ(d->State(), k.state) << static_cast<int>(k.mode);
        EXPECT_EQ(d->Time(), k.time) << static_cast<int>(k.mode);
        world->Destroy(d->GetGameObject());
        Step();
        Take();
    }
}

TEST_F(TimelineTest, BehavioursGetTheTracksBoundObject) {
    auto a = Track("A");
    Clip(a, "a1", 0, 5);
    auto b = Track("B");
    b->bindingType = "Player";
    Clip(b, "b1", 0, 5);
    auto c = Track("C");
    Clip(c, "c1", 0, 5);
    GameObject* target = Make("fairy");
    GameObject* playerObject = Make("seq");
    playerObject->AddComponent<Player>();
    PlayableDirector* d = Director();
    d->SetGenericBinding(a, target);
    d->SetGenericBinding(b, playerObject);
    EXPECT_EQ(d->GetGenericBinding(a), target);
    d->Play();
    Step();
    Take();
    Step();
    EXPECT_EQ(Take(), (Calls{"a1.frame@1>fairy", "b1.frame@1>Player@seq", "c1.frame@1"}))
        << "an object bound to a track of a component type stands for that component; no binding is null";
    world->Destroy(target);
    Step();
    EXPECT_EQ(Take(), (Calls{"a1.frame@1.5>fairy", "b1.frame@1.5>Player@seq", "c1.frame@1.5"}))
        << "destruction takes effect at the end of the frame";
    Step();
    EXPECT_EQ(Take(), (Calls{"a1.frame@2", "b1.frame@2>Player@seq", "c1.frame@2"}));
}

TEST_F(TimelineTest, BehaviourThatThrowsOrStopsTheDirectorMidFrame) {
    auto a = Track("A");
    Clip(a, "a1", 0, 5);
    Clip(a, "a2", 0, 5);
    PlayableDirector* d = Director();
    auto* first = static_cast<RecAsset*>(a->clips[0].asset.get());
    first->templ.onFrame = [] { throw std::runtime_error("clip broke"); };
    d->Play();
    Take();
    Step();
    EXPECT_EQ(Take(), (Calls{"a1.play@0.5", "a2.play@0.5", "a1.frame@0.5", "a2.frame@0.5"}));
    ASSERT_EQ(LogTexts(LogLevel::Error).size(), 1u);
    EXPECT_NE(LogTexts(LogLevel::Error)[0].find("clip broke"), std::string::npos);

    d->Stop();
    Take();
    first->templ.onFrame = [d] { d->Stop(); };
    d->Play();
    Step();
    EXPECT_EQ(Take(), (Calls{"A.mixer(2) on director", "a1.create on director", "a2.create on director",
                             "a1.play@0.5", "a2.play@0.5", "a1.frame@0.5", "a1.pause@0.5", "a2.pause@0.5"}))
        << "a stop from inside the frame processes nothing more and then leaves the clips";
    EXPECT_EQ(d->State(), PlayState::Stopped);

    World* w = world.get();
    first->templ.onFrame = [w, d] { w->DestroyImmediate(d->GetGameObject()); };
    d->Play();
    Take();
    Step();
    EXPECT_EQ(Take(), (Calls{"a1.play@0.5", "a2.play@0.5", "a1.frame@0.5", "a1.pause@0.5", "a2.pause@0.5"}))
        << "a director destroyed by its own clip leaves its clips at once and calls nothing more";
}

}  // namespace
}  // namespace engine
