// 2D bodies and joints over fixed steps: gravity, body kinds, and joints that break.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/engine/physics/distance_joint_2d.h"
#include "platform/engine/physics/physics_2d.h"
#include "platform/engine/physics/rigidbody_2d.h"
#include "platform/engine/testing/world_fixture.h"

namespace engine {
namespace {

using Calls = std::vector<std::string>;

// Records joint breaks as "id.OnJointBreak2D", checking it is told about the joint
// while the joint still exists.
class BreakRecorder : public Component {
public:
    std::shared_ptr<Calls> calls;
    std::string id;
    Joint2D* seen = nullptr;
    bool jointAliveWhenTold = false;
    bool throwOnBreak = false;
    void OnJointBreak2D(Joint2D& joint) override {
        seen = &joint;
        jointAliveWhenTold = joint.IsAlive();
        calls->push_back(id + ".OnJointBreak2D");
        if (throwOnBreak) throw std::runtime_error("boom");
    }
};

class Physics2DStepTest : public testing::WorldFixture {
protected:
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    Physics2DStepTest() {
        frameTime = 0.02f;  // one fixed step per frame
    }
    Rigidbody2D* Body(const std::string& name, Vector3 position, float mass = 1) {
        GameObject* go = Make(name);
        go->GetTransform().SetPosition(position);
        auto* body = go->AddComponent<Rigidbody2D>();
        body->mass = mass;
        return body;
    }
    BreakRecorder* Recorder(GameObject* go, const std::string& id) {
        return go->AddComponentWith<BreakRecorder>([&](BreakRecorder& r) {
            r.calls = calls;
            r.id = id;
        });
    }
    // A body of the given mass hanging 2 below a fixed point of the world at (0, 2).
    DistanceJoint2D* Hang(Rigidbody2D* body, float breakForce) {
        return body->GetGameObject()->AddComponentWith<DistanceJoint2D>([&](DistanceJoint2D& j) {
            j.connectedAnchor = {0, 2};
            j.breakForce = breakForce;
        });
    }
};

TEST_F(Physics2DStepTest, BodiesStepAtTheFixedStepWithGravityByKind) {
    frameTime = 1.0f / 30.0f;
    Rigidbody2D* dynamic = Body("dynamic", {0, 0, 7});
    Rigidbody2D* kinematic = Body("kinematic", {0, 0, 0});
    kinematic->bodyType = RigidbodyType2D::Kinematic;
    kinematic->velocity = {1, 0};
    Rigidbody2D* fixed = Body("static", {0, 0, 0});
    fixed->bodyType = RigidbodyType2D::Static;
    fixed->velocity = {1, 0};
    Rigidbody2D* parked = Body("parked", {0, 0, 0});
    parked->simulated = false;
    parked->velocity = {1, 0};

    // 3 frames of 1/30 s are 0.1 s: five steps of 0.02 s.
    Step(3);
    const float g = 9.81f;
    EXPECT_NEAR(dynamic->velocity.y, -g * 0.1f, 1e-4f);
    // Semi-implicit steps: the fall is g * dt^2 * (1 + 2 + ... + 5).
    EXPECT_NEAR(dynamic->Position().y, -g * 0.02f * 0.02f * 15, 1e-4f);
    EXPECT_FLOAT_EQ(dynamic->GetTransform()->Position().z, 7) << "z is kept";
    EXPECT_NEAR(kinematic->Position().x, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(kinematic->velocity.y, 0) << "no gravity on kinematic bodies";
    EXPECT_EQ(fixed->Position(), Vector2(0, 0));
    EXPECT_EQ(parked->Position(), Vector2(0, 0));
    EXPECT_EQ(parked->velocity, Vector2(1, 0));

    // Switched back in, it moves again; time scale 0 stops every step.
    parked->simulated = true;
    parked->gravityScale = 0;
    Step(3);
    EXPECT_NEAR(parked->Position().x, 0.1f, 1e-5f);
    world->SetTimeScale(0);
    Step(3);
    EXPECT_NEAR(parked->Position().x, 0.1f, 1e-5f);

    // MovePosition lands at the next step, then the velocity carries on.
    world->SetTimeScale(1);
    frameTime = 0.02f;
    kinematic->MovePosition({5, 5});
    EXPECT_NEAR(kinematic->Position().x, 0.2f, 1e-5f) << "not before the step";
    Step();
    EXPECT_NEAR(kinematic->Position().x, 5.02f, 1e-4f);
    EXPECT_NEAR(kinematic->Position().y, 5, 1e-5f);
}

TEST_F(Physics2DStepTest, OneLongFrameRunsAtMostMaximumDeltaTimeOfSteps) {
    Rigidbody2D* body = Body("slider", {0, 0, 0});
    body->bodyType = RigidbodyType2D::Kinematic;
    body->velocity = {1, 0};
    world->Step(10);
    // 1/3 s of the 10 s: 16 whole steps, the rest carried to the next frame.
    EXPECT_NEAR(body->Position().x, 0.32f, 1e-5f);
    world->Step(0.01f);
    EXPECT_NEAR(body->Position().x, 0.34f, 1e-5f);
}

TEST_F(Physics2DStepTest, JointHoldsItsBodyAndReportsTheForceItTakes) {
    Rigidbody2D* body = Body("weight", {0, 0, 0}, 2);
    DistanceJoint2D* joint = Hang(body, Joint2D::kInfinity);
    Recorder(body->GetGameObject(), "weight");
    Step(100);
    EXPECT_NEAR(joint->distance, 2, 1e-5f) << "taken from the anchors at the first step";
    EXPECT_NEAR(body->Position().y, 0, 1e-3f);
    EXPECT_NEAR(joint->ReactionForce(), 2 * 9.81f, 1e-2f) << "m * g holds a body at rest";
    EXPECT_TRUE(calls->empty());

    // A rope pushes nothing: pushed up into slack, the body falls freely.
    joint->maxDistanceOnly = true;
    body->SetPosition({0, 1});
    body->velocity = {0, 0};
    Step();
    EXPECT_FLOAT_EQ(joint->ReactionForce(), 0);
    EXPECT_LT(body->velocity.y, 0);
}

TEST_F(Physics2DStepTest, JointThatBreaksTellsItsObjectAndIsGone) {
    Rigidbody2D* body = Body("weight", {0, 0, 0}, 1);
    DistanceJoint2D* joint = Hang(body, 15);  // holds 1 * 9.81, not 2 * 9.81
    GameObject* go = body->GetGameObject();
    BreakRecorder* first = Recorder(go, "first");
    BreakRecorder* off = Recorder(go, "off");
    off->SetEnabled(false);
    BreakRecorder* thrower = Recorder(go, "thrower");
    thrower->throwOnBreak = true;
    BreakRecorder* last = Recorder(go, "last");
    GameObject* other = Make("other");
    Recorder(other, "other");
    Ref<Joint2D> ref(joint);

    Step(20);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(calls->empty());
    body->mass = 2;
    Step();

    EXPECT_EQ(*calls, (Calls{"first.OnJointBreak2D", "thrower.OnJointBreak2D", "last.OnJointBreak2D"}))
        << "every enabled component of the joint's object, in order; a throwing one does not stop the rest";
    EXPECT_EQ(first->seen, joint);
    EXPECT_TRUE(first->jointAliveWhenTold);
    EXPECT_TRUE(last->jointAliveWhenTold);
    EXPECT_FALSE(ref) << "the joint is removed right after";
    EXPECT_EQ(go->GetComponent<Joint2D>(), nullptr);
    EXPECT_EQ(LogTexts(LogLevel::Error).size(), 1u);

    // The body now falls freely, and nothing is told again.
    const float before = body->velocity.y;
    Step(5);
    EXPECT_NEAR(body->velocity.y, before - 9.81f * 0.1f, 1e-3f);
    EXPECT_EQ(calls->size(), 3u);
}

TEST_F(Physics2DStepTest, JointBetweenTwoBodiesShareTheLoad) {
    // A rod between two free bodies: both fall together, the rod carries no load.
    Rigidbody2D* a = Body("a", {0, 0, 0});
    Rigidbody2D* b = Body("b", {1, 0, 0}, 3);
    auto* rod = a->GetGameObject()->AddComponent<DistanceJoint2D>();
    rod->connectedBody = b;
    Step(10);
    EXPECT_NEAR(glm::length(b->Position() - a->Position()), 1, 1e-4f);
    EXPECT_NEAR(a->velocity.y, b->velocity.y, 1e-4f);
    EXPECT_NEAR(rod->ReactionForce(), 0, 1e-2f);

    // Holding b still (static) makes a hang from it; a breakable rod then breaks.
    b->bodyType = RigidbodyType2D::Static;
    b->velocity = {0, 0};
    rod->breakForce = 100;
    Ref<Joint2D> ref(rod);
    Step(200);
    EXPECT_TRUE(ref) << "a's weight alone is below the break force";
    rod->breakForce = 5;
    Step(2);
    EXPECT_FALSE(ref);
}

TEST_F(Physics2DStepTest, JointWhoseConnectedBodyIsDestroyedHoldsNothing) {
    Rigidbody2D* a = Body("a", {0, 0, 0});
    Rigidbody2D* b = Body("b", {3, 0, 0});
    b->bodyType = RigidbodyType2D::Static;
    auto* rod = a->GetGameObject()->AddComponent<DistanceJoint2D>();
    rod->connectedBody = b;
    rod->connectedAnchor = {0, 0};
    Step(5);
    EXPECT_GT(rod->ReactionForce(), 0);
    world->Destroy(b->GetGameObject());
    Step();  // destroyed at the end of this frame
    const Vector2 before = a->velocity;
    Step();
    EXPECT_FLOAT_EQ(rod->ReactionForce(), 0);
    EXPECT_NEAR(a->velocity.x, before.x, 1e-6f) << "not pulled towards the world origin";
    EXPECT_NEAR(a->velocity.y, before.y - 9.81f * 0.02f, 1e-5f);
}

TEST_F(Physics2DStepTest, DisabledOrUnheldJointsNeverBreak) {
    Rigidbody2D* body = Body("weight", {0, 0, 0}, 1);
    DistanceJoint2D* joint = Hang(body, 1);
    Ref<Joint2D> ref(joint);
    joint->SetEnabled(false);
    Step(5);
    EXPECT_TRUE(ref);
    EXPECT_LT(body->Position().y, 0) << "a disabled joint holds nothing";

    joint->SetEnabled(true);
    body->simulated = false;
    Step(5);
    EXPECT_TRUE(ref) << "a body out of the simulation loads no joint";
    body->simulated = true;
    Step();
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine
