// The order of tracking events across watchers, handlers and the manager.
#include <gtest/gtest.h>

#include "platform/ar/image_target.h"
#include "platform/ar/tracking_session.h"
#include "platform/engine/anim/animator.h"
#include "platform/engine/services/application.h"
#include "platform/engine/media/camera.h"
#include "platform/engine/testing/world_fixture.h"
#include "platform/fsm/state_machine.h"
#include "tracking/ar_tracking_event_handler.h"
#include "tracking/ar_tracking_manager.h"
#include "tracking/camera_smooth_follow.h"
#include "tracking/image_tracker_behavior.h"

namespace ardeno::tracking {
namespace {

using engine::GameObject;
using Log = std::vector<std::string>;

// These names serve twice, as the states of a recording machine and as the events that lead into
// them. An event missing from the list would leave no trace in the log.
const char* const kEvents[] = {"OnTrackingFound", "OnTrackingLost", "OnSetEnter", "OnSetExit",
                               "LoadSet",         "UnloadSet",      "close"};

// Logs "<object>:<event> [focus]" whenever its machine enters the state named after
// an event, with the focus mark's state at that moment.
struct Record : fsm::StateAction {
    Log* log = nullptr;
    engine::Animator* focus = nullptr;
    void OnEnter() override {
        // The mark's state is read at the moment of entry, not at the end of the frame. That is
        // how the expected logs can tell whether an event went out before or after the manager
        // switched the mark.
        std::string focusState = focus ? focus->GetCurrentAnimatorStateInfo(0).name : "-";
        log->push_back(Owner()->Name() + ":" + GetState()->Name() + " [" + focusState + "]");
        Finish();
    }
};

// The receivers share one log, so the order of its entries is the order in which events arrived
// across different objects. The tests compare whole logs, which also catches extra events.
class TrackingEventsTest : public engine::testing::WorldFixture {
protected:
    Log events;
    engine::Animator* focus = nullptr;
    ARTrackingManager* manager = nullptr;
    GameObject* camera = nullptr;
    GameObject* warning = nullptr;

    void SetUp() override {
        camera = Make("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<engine::Camera>();
        GameObject* mark = Make("FocusMark");
        // The mark has to exist before the first call to Receiver, because Receiver copies the
        // focus pointer into its Record actions. A receiver made earlier would log "-" instead of
        // a state.
        focus = mark->AddComponentWith<engine::Animator>([](engine::Animator& a) {
            a.layers = {{"Base", {{"idle", 1, false, {}}, {"on", 1, false, {}}, {"off", 1, false, {}}}, "idle"}};
        });
        warning = Receiver("Warning");
        manager = Make("Manager")->AddComponentWith<ARTrackingManager>([&](ARTrackingManager& m) {
            m.focusMark = engine::Ref<engine::Animator>(focus);
            m.startWarningUI = engine::Ref<GameObject>(warning);
        });
    }
    // An object whose state machine records every tracking event it gets.
    GameObject* Receiver(const std::string& name, GameObject* go = nullptr) {
        if (!go) go = Make(name);
        auto* machine = go->AddComponent<fsm::StateMachine>();
        machine->AddState("Idle");
        for (const char* e : kEvents) {
            fsm::State& s = machine->AddState(e);
            auto* rec = s.AddAction<Record>();
            rec->log = &events;
            rec->focus = focus;
        }
        // Transitions run from all states, Idle included, to the state of each event, also from a
        // state to itself. With 8 states and 7 events that makes 56, so an event is recorded
        // whatever came before it, even the same one twice.
        for (fsm::State* s : machine->States())
            for (const char* e : kEvents) s->AddTransition(e, e);
        return go;
    }
    // Targets start inactive, which matches a member's initial lastStatus of false. The first scan
    // therefore sees no change until a test activates one.
    GameObject* Target(const std::string& name) {
        GameObject* t = Make(name);
        t->SetActive(false);
        return t;
    }
    // The order of members becomes the index order of trackers, and with it the order in which
    // changes within one frame are handled. Without a machine the handler still scans, but its own
    // LoadSet and UnloadSet have no one to receive them.
    ARTrackingEventHandler* Handler(const std::string& name, std::vector<std::pair<GameObject*, GameObject*>> members,
                                    bool withMachine = true) {
        GameObject* go = withMachine ? Receiver(name) : Make(name);
        return go->AddComponentWith<ARTrackingEventHandler>([&](ARTrackingEventHandler& h) {
            for (auto [target, receiver] : members) {
                TrackerSet s;
                s.targetTracker = engine::Ref<GameObject>(target);
                s.eventReciver = engine::Ref<GameObject>(receiver);
                // This flag controls only OnTrackingFound and OnTrackingLost. OnSetEnter and
                // OnSetExit are sent without looking at it.
                s.sendEventOnTrack = true;
                h.trackers.push_back(s);
            }
        });
    }
    // Taking the log also empties it, so each comparison covers just what happened since the
    // previous call. Tests call it once after the first step to drop anything from start-up.
    Log Take() {
        Log l = events;
        events.clear();
        return l;
    }
    void ExpectParked(engine::Vector3 where) {
        EXPECT_EQ(camera->GetTransform().Position(), where);
        // The rotation is compared as an angle with a small tolerance, since quaternions built
        // from Euler angles carry rounding errors. The position is assigned outright and can be
        // compared exactly.
        EXPECT_LT(engine::math::Angle(camera->GetTransform().Rotation(), engine::math::Euler(90, 0, 0)), 1e-3f);
    }
};

// One run goes through the five cases in turn, each starting from the state the previous one left:
// which handler is current, which member is entered and where the focus mark stands. The steps
// can't be reordered without changing the expected logs.
TEST_F(TrackingEventsTest, TheFiveSequences) {
    GameObject* lake = Target("LakeTarget");
    GameObject* forest = Target("ForestTarget");
    GameObject* desert = Target("DesertTarget");
    GameObject* r1 = Receiver("R1");
    GameObject* r2 = Receiver("R2");
    GameObject* r3 = Receiver("R3");
    Handler("G", {{lake, r1}, {forest, r2}});
    Handler("H", {{desert, r3}});
    Step();  // machines enter their start states
    EXPECT_EQ(world->GetSystem<engine::Application>().AuthorizationRequests().size(), 1u)
        << "the manager asks for the camera before its first frame";
    Take();

    // 1. The first target found.
    lake->SetActive(true);
    // The receiver hears first, then the manager closes the warning and starts the set, all while
    // the mark is still "idle". The mark turns "off" before the manager returns, so OnSetEnter
    // logs [off]. There is no OnSetExit because _lastSet was still -1.
    Step();
    EXPECT_EQ(Take(), (Log{"R1:OnTrackingFound [idle]", "Warning:close [idle]", "G:LoadSet [idle]",
                           "R1:OnSetEnter [off]"}));
    // 2. Another member of the current handler.
    forest->SetActive(true);
    // G is already the current handler, so no LoadSet follows. Its _lastSet moves from 0 to 1,
    // which sends OnSetExit to R1 and OnSetEnter to R2, although lake is still active.
    Step();
    EXPECT_EQ(Take(), (Log{"R2:OnTrackingFound [off]", "R1:OnSetExit [off]", "R2:OnSetEnter [off]"}));
    // 5. A loss: parked, "on", no set event.
    forest->SetActive(false);
    // A loss leaves _lastSet at 1. The member stays entered while its target is out of sight, and
    // the next step depends on that.
    Step();
    EXPECT_EQ(Take(), (Log{"R2:OnTrackingLost [off]"})) << "the receiver hears of it before the manager";
    EXPECT_EQ(focus->GetCurrentAnimatorStateInfo(0).name, "on");
    ExpectParked({100, 0, 100});
    // 3. The entered member found again: no set event, no LoadSet.
    forest->SetActive(true);
    // The index found equals _lastSet, so the set events are skipped. The [on] in the log is the
    // mark as the loss left it, since the receiver is told before the manager turns it off.
    Step();
    EXPECT_EQ(Take(), (Log{"R2:OnTrackingFound [on]"}));
    EXPECT_EQ(focus->GetCurrentAnimatorStateInfo(0).name, "off");
    // 4. A member of another handler.
    desert->SetActive(true);
    // The manager clears G before it starts H. ClearSet sends UnloadSet to G and OnSetExit to R2,
    // its entered member, and puts G's _lastSet back to -1. H has entered no member yet, so only
    // OnSetEnter follows its LoadSet.
    Step();
    EXPECT_EQ(Take(), (Log{"R3:OnTrackingFound [off]", "G:UnloadSet [off]", "R2:OnSetExit [off]", "H:LoadSet [off]",
                           "R3:OnSetEnter [off]"}));
    EXPECT_EQ(manager->_lastTargetSet->GetGameObject()->Name(), "H");
}

TEST_F(TrackingEventsTest, TwoMembersChangingInOneFrameAreHandledInIndexOrder) {
    GameObject* a = Target("A");
    GameObject* b = Target("B");
    GameObject* ra = Receiver("RA");
    GameObject* rb = Receiver("RB");
    Handler("G", {{a, ra}, {b, rb}});
    b->SetActive(true);
    // After these steps member 1 is the entered one, with _lastSet at 1. That is why finding
    // member 0 below sends OnSetExit to RB.
    Step(2);
    Take();
    // Member 0 found, member 1 lost: the mark ends on "on" and the camera is parked.
    a->SetActive(true);
    b->SetActive(false);
    // The scan reaches member 0 first and switches the set from RB to RA with the mark off. Only
    // then does it see that member 1 is gone, so RB gets OnSetExit before OnTrackingLost, and the
    // loss has the last word on mark and camera.
    Step();
    EXPECT_EQ(Take(), (Log{"RA:OnTrackingFound [off]", "RB:OnSetExit [off]", "RA:OnSetEnter [off]",
                           "RB:OnTrackingLost [off]"}));
    EXPECT_EQ(focus->GetCurrentAnimatorStateInfo(0).name, "on");
    ExpectParked({100, 0, 100});
    // Member 0 lost, member 1 found: it ends on "off".
    a->SetActive(false);
    b->SetActive(true);
    // Now the loss comes at index 0 and the find at index 1, so the mark goes to "on" and then to
    // "off" within the same scan.
    Step();
    EXPECT_EQ(focus->GetCurrentAnimatorStateInfo(0).name, "off");
}

TEST_F(TrackingEventsTest, AlreadyActiveTargetAndBlinkBetweenFrames) {
    GameObject* a = Target("A");
    a->SetActive(true);
    GameObject* ra = Receiver("RA");
    Handler("G", {{a, ra}});
    Step();
    EXPECT_EQ(Take(), (Log{"RA:OnTrackingFound [idle]", "Warning:close [idle]", "G:LoadSet [idle]",
                           "RA:OnSetEnter [off]"}))
        << "the stored state (false) is not read from the target: found on the first frame";
    // Update compares the target's state now with the stored one and gets no notice of changes in
    // between. Off and on again before the next step reads as true against a stored true.
    a->SetActive(false);
    a->SetActive(true);
    Step();
    EXPECT_TRUE(Take().empty()) << "a target lost and found again between frames raises nothing";
}

TEST_F(TrackingEventsTest, ClosedWarningDestroyedHandlerAndMissingStateMachines) {
    manager->SetWarningUIClosed();
    GameObject* a = Target("A");
    GameObject* b = Target("B");
    GameObject* ra = Receiver("RA");
    GameObject* rb = Receiver("RB");
    ARTrackingEventHandler* g = Handler("G", {{a, ra}});
    // This handler sits on an object without a state machine. Its members' receivers still have
    // theirs, so RB's events are logged while the handler's own LoadSet is not.
    Handler("NoMachine", {{b, rb}}, false);
    Step();
    Take();
    a->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Log{"RA:OnTrackingFound [idle]", "G:LoadSet [idle]", "RA:OnSetEnter [off]"}))
        << "no \"close\" once the warning is marked closed";
    // The current handler's object is destroyed: the next found set starts without a clear.
    world->Destroy(g->GetGameObject());
    Step();
    b->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Log{"RB:OnTrackingFound [off]", "RB:OnSetEnter [off]"}))
        << "a handler without a state machine skips LoadSet silently";
    EXPECT_TRUE(LogTexts(engine::LogLevel::Error).empty());
    EXPECT_TRUE(LogTexts(engine::LogLevel::Warning).empty());
}

TEST_F(TrackingEventsTest, ClearSetWithoutEnteredMemberSendsOnlyUnloadSet) {
    ARTrackingEventHandler* g = Handler("G", {});
    Step();
    Take();
    // With no members _lastSet is still -1, so ClearSet passes over the OnSetExit branch and sends
    // the handler's own event only.
    g->ClearSet();
    Step();
    EXPECT_EQ(Take(), (Log{"G:UnloadSet [idle]"}));
}

// The tracking session shows and hides targets at the start of a frame; the
// handlers see the change in the same frame's Update.
TEST_F(TrackingEventsTest, SessionReportsReachTheHandlersInTheSameFrame) {
    // A card is an inactive target that also names its image. The session is told about the image
    // by that name, and the object is switched on and off as a result.
    auto Card = [&](const std::string& name, const std::string& image) {
        GameObject* t = Target(name);
        t->AddComponentWith<ar::ImageTarget>([&](ar::ImageTarget& it) { it.imageName = image; });
        return t;
    };
    GameObject* lake = Card("LakeTarget", "lake");
    GameObject* forest = Card("ForestTarget", "forest");
    GameObject* r1 = Receiver("R1");
    GameObject* r2 = Receiver("R2");
    Handler("G", {{lake, r1}, {forest, r2}});
    auto& session = world->GetSystem<ar::TrackingSession>();
    Step();
    Take();

    session.SetTracked("lake", true);
    Step();
    EXPECT_TRUE(lake->ActiveSelf());
    EXPECT_EQ(Take(), (Log{"R1:OnTrackingFound [idle]", "Warning:close [idle]", "G:LoadSet [idle]",
                           "R1:OnSetEnter [off]"}));

    // One card put away and the other shown between two frames.
    session.SetTracked("lake", false);
    session.SetTracked("forest", true);
    // The loss at index 0 is handled first and turns the mark "on", which is what R2 logs when it
    // is found. The manager then turns it "off" before the set events go out. In a different
    // member order the same swap would give a different log.
    Step();
    EXPECT_FALSE(lake->ActiveSelf());
    EXPECT_TRUE(forest->ActiveSelf());
    EXPECT_EQ(Take(), (Log{"R1:OnTrackingLost [off]", "R2:OnTrackingFound [on]", "R1:OnSetExit [off]",
                           "R2:OnSetEnter [off]"}))
        << "both changes are handled in one frame, in member order";
    EXPECT_EQ(focus->GetCurrentAnimatorStateInfo(0).name, "off");

    session.SetTracked("forest", false);
    Step();
    EXPECT_EQ(Take(), (Log{"R2:OnTrackingLost [off]"}));
    EXPECT_EQ(focus->GetCurrentAnimatorStateInfo(0).name, "on");
    ExpectParked({100, 0, 100});
}

TEST_F(TrackingEventsTest, SingleTargetWatcher) {
    GameObject* smoothed = Make("Smoothed");
    smoothed->AddComponentWith<CameraSmoothFollow>([&](CameraSmoothFollow& c) {
        c.targetCam = engine::Ref<engine::Transform>(&camera->GetTransform());
        // A lerp with factor 0 does not move toward its target, so when this object later stands
        // exactly where the camera is, it must have been snapped there.
        c.lerpValue = 0;
    });
    GameObject* already = Make("Already");  // tracked before the first frame
    GameObject* t = Target("Card");
    GameObject* w = Receiver("Watcher");
    w->AddComponentWith<ImageTrackerBehavior>([&](ImageTrackerBehavior& b) { b.targetTracker = engine::Ref<GameObject>(t); });
    GameObject* w2 = Make("Watcher2");
    w2->AddComponentWith<ImageTrackerBehavior>([&](ImageTrackerBehavior& b) { b.targetTracker = engine::Ref<GameObject>(already); });
    Step();
    EXPECT_TRUE(Take().empty()) << "a target active before the first frame raises nothing";

    camera->GetTransform().SetPosition({3, 4, 5});
    t->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (Log{"Watcher:OnTrackingFound [idle]"}));
    // The message for a find has two spaces before "Found!", while the one for a loss has a single
    // space before "Lost!". Both strings have to match what the watcher writes.
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Card  Found!"));
    EXPECT_EQ(smoothed->GetTransform().Position(), engine::Vector3(3, 4, 5)) << "the smoother snapped";

    t->SetActive(false);
    Step();
    EXPECT_EQ(Take(), (Log{"Watcher:OnTrackingLost [idle]"}));
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Card Lost!"));
    // This watcher parks the camera at (1000, 0, 0), whereas the manager uses (100, 0, 100). The
    // two places are separate and shouldn't be merged into one constant.
    ExpectParked({1000, 0, 0});
    EXPECT_EQ(smoothed->GetTransform().Position(), engine::Vector3(1000, 0, 0));

    // Disabled, it looks at nothing; a change that lasted is reported once after.
    auto* watcher = w->GetComponent<ImageTrackerBehavior>();
    // The watcher last saw the card as lost. While it is disabled the card comes up, blinks and
    // ends active, and none of that is seen. Enabled again, it compares active with the stored
    // lost state and reports a single find.
    watcher->SetEnabled(false);
    t->SetActive(true);
    Step();
    t->SetActive(false);
    t->SetActive(true);
    Step();
    EXPECT_TRUE(Take().empty());
    watcher->SetEnabled(true);
    Step();
    EXPECT_EQ(Take(), (Log{"Watcher:OnTrackingFound [idle]"}));
}

}  // namespace
}  // namespace ardeno::tracking

namespace ardeno::tracking {
namespace {

TEST_F(TrackingEventsTest, CopiesOfARunningHandlerAndManagerTakeTheDesignerValuesOnly) {
    GameObject* a = Target("A");
    GameObject* ra = Receiver("RA");
    ARTrackingEventHandler* g = Handler("G", {{a, ra}});
    a->SetActive(true);
    Step();
    // These two checks make sure the originals really carry run-time state. Otherwise the copies
    // could look correct simply because there was nothing to carry over.
    ASSERT_EQ(g->_lastSet, 0);
    ASSERT_TRUE(manager->isWarningUIClosed);

    // _lastSet starts afresh in the copy, but the trackers list comes along with lastStatus
    // already true. The target lies outside the copied object, so the reference still points to
    // the original A.
    auto* gCopy = world->Instantiate(*g->GetGameObject())->GetComponent<ARTrackingEventHandler>();
    EXPECT_EQ(gCopy->_lastSet, -1) << "a copy has entered no member";
    ASSERT_EQ(gCopy->trackers.size(), 1u);
    EXPECT_EQ(gCopy->trackers[0].targetTracker.Get(), a);
    EXPECT_TRUE(gCopy->trackers[0].lastStatus) << "a member's stored state is a designer value";

    auto* mCopy = world->Instantiate(*manager->GetGameObject())->GetComponent<ARTrackingManager>();
    EXPECT_FALSE(mCopy->isWarningUIClosed);
    EXPECT_EQ(mCopy->_lastTargetSet.Get(), nullptr);
    EXPECT_EQ(mCopy->focusMark.Get(), focus);
}

TEST_F(TrackingEventsTest, MissingReferencesAreReportedOncePerChangeAndLaterMembersStillScanned) {
    GameObject* a = Target("A");
    GameObject* b = Target("B");
    GameObject* ra = Receiver("RA");
    GameObject* rb = Receiver("RB");
    Handler("G", {{a, ra}, {b, rb}});
    Step();
    Take();
    // The target is destroyed at once, so the handler's reference is already empty on the next
    // scan and not a frame later.
    world->DestroyImmediate(a);
    manager->focusMark = {};
    b->SetActive(true);
    // Three frames run to show that nothing repeats. The handler remembers that it reported the
    // missing target, and it stores lastStatus before sending, so the later scans find nothing
    // new.
    Step(3);
    EXPECT_EQ(Take(), (Log{"RB:OnTrackingFound [idle]", "Warning:close [idle]", "G:LoadSet [idle]",
                           "RB:OnSetEnter [idle]"}))
        << "member 1 is scanned although member 0's target is gone, and its change is sent once";
    const auto errors = LogTexts(engine::LogLevel::Error);
    // The two lines follow the scan: member 0's missing target comes first, then the manager's
    // missing mark when member 1 is found. With no mark to switch, the recorded state stays [idle]
    // throughout.
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "ARTrackingEventHandler on 'G': trackers[0].targetTracker is not set (or was destroyed)");
    EXPECT_EQ(errors[1], "ARTrackingManager on 'Manager': focusMark is not set (or was destroyed)");

    b->SetActive(false);
    Step(2);
    EXPECT_EQ(Take(), (Log{"RB:OnTrackingLost [idle]"}));
    ExpectParked({100, 0, 100});
    // Member 0 is still missing but was reported before, so the total goes from 2 to 3 and not to
    // 4. The camera is parked even though there is no mark to set.
    EXPECT_EQ(LogTexts(engine::LogLevel::Error).size(), 3u) << "one more line for the lost report's focus mark";
}

}  // namespace
}  // namespace ardeno::tracking
