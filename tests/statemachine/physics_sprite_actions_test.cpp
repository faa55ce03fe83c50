// 2D physics, layer collisions, particle emission and sprite settings.
#include <gtest/gtest.h>

#include "platform/engine/core/layer_mask.h"
#include "platform/engine/media/texture_2d.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/physics/physics_2d.h"
#include "statemachine/collision_layer_actions.h"
#include "statemachine/physics_2d_actions.h"
#include "statemachine/sprite_actions.h"
#include "tests/statemachine/action_fixture.h"

namespace ardeno::statemachine {
namespace {

using Lines = std::vector<std::string>;

class PhysicsSpriteActionsTest : public testing::ActionFixture {};

TEST_F(PhysicsSpriteActionsTest, CollidersAndBodiesAreSwitched) {
    for (bool all : {false, true}) {
        engine::GameObject* go = Make("Box");
        auto* first = go->AddComponent<engine::BoxCollider2D>();
        auto* second = go->AddComponent<engine::CircleCollider2D>();
        auto* body = go->AddComponent<engine::Rigidbody2D>();
        Machine(go, "User", [&](fsm::StateMachine& m) {
            fsm::State& s = m.AddState("Run");
            auto* c = s.AddAction<SetCollider2DEnabled>();
            c->isEnabled = false;
            c->setAllColliders = all;
            s.AddAction<SetSimulated>()->simulated = false;
        });
        Step();
        EXPECT_FALSE(first->Enabled());
        EXPECT_EQ(second->Enabled(), !all);
        EXPECT_FALSE(body->simulated);
        Machine(go, "Again", [&](fsm::StateMachine& m) { m.AddState("Run").AddAction<SetUseGravity2DEnabled>()->isEnabled = true; });
        Step();
        EXPECT_TRUE(body->simulated);
    }
}

TEST_F(PhysicsSpriteActionsTest, MissingComponentsAreReportedAndNothingChanges) {
    engine::GameObject* bare = Make("Bare");
    OneAction<SetSimulated>(bare);
    OneAction<SetUseGravity2DEnabled>(Make("Bare2"));
    OneAction<SetSprite>(Make("Bare3"));
    Take();
    Step();
    EXPECT_EQ(Take(), (Lines{"error: User : Run : SetSimulated : missing component: engine::Rigidbody2D on Bare",
                             "error: User : Run : SetUseGravity2DEnabled : no Rigidbody2D on Bare2",
                             "error: User : Run : SetSprite : missing component: engine::SpriteRenderer on Bare3"}));
}

TEST_F(PhysicsSpriteActionsTest, CollisionLayersAreSwitchedOffByNumberAndByName) {
    engine::LayerNames& names = world->GetSystem<engine::LayerNames>();
    names.SetLayerName(8, "Player");
    names.SetLayerName(9, "Enemy");
    engine::Physics2D& physics = world->GetSystem<engine::Physics2D>();
    physics.IgnoreLayerCollision(3, 6, true);
    OneAction<SetPhysics2DCollisionLayermaskById>(Make("ById"), [](SetPhysics2DCollisionLayermaskById& a) {
        a.targetLayerId = 3;
        a.layersNotToCollide.resize(2);
        a.layersNotToCollide[0] = 4;
        a.layersNotToCollide[1] = 5;
    });
    OneAction<SetPhysics2DCollisionLayermaskByName>(Make("ByName"), [](SetPhysics2DCollisionLayermaskByName& a) {
        a.targetLayerName = std::string("Player");
        a.layersNotToCollide.resize(2);
        a.layersNotToCollide[0] = std::string("Enemy");
        a.layersNotToCollide[1] = std::string("Water");
    });
    Take();
    Step();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(3, 4));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(5, 3));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(3, 6)) << "never switched back on";
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(3, 7));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 4));
}

TEST_F(PhysicsSpriteActionsTest, UnknownLayersRefuseTheWholeActionWithOneReport) {
    engine::Physics2D& physics = world->GetSystem<engine::Physics2D>();
    fsm::StateMachine* byId = OneAction<SetPhysics2DCollisionLayermaskById>(Make("ById"), [](SetPhysics2DCollisionLayermaskById& a) {
        a.targetLayerId = 3;
        a.layersNotToCollide.resize(3);
        a.layersNotToCollide[0] = 4;
        a.layersNotToCollide[1] = 32;
        a.layersNotToCollide[2] = -1;
    })->Fsm();
    OneAction<SetPhysics2DCollisionLayermaskByName>(Make("ByName"), [](SetPhysics2DCollisionLayermaskByName& a) {
        a.targetLayerName = std::string("Default");
        a.layersNotToCollide.resize(2);
        a.layersNotToCollide[0] = std::string("Water");
        a.layersNotToCollide[1] = std::string("water");
    });
    Take();
    Step();
    EXPECT_EQ(Take(), (Lines{"error: User : Run : SetPhysics2DCollisionLayermaskById : no such layer: 32, -1; no collision changed",
                             "error: User : Run : SetPhysics2DCollisionLayermaskByName : no such layer: 'water'; no collision changed"}));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(3, 4));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(0, 4));
    EXPECT_EQ(byId->ActiveStateName(), "Done");
}

TEST_F(PhysicsSpriteActionsTest, ParticleEmissionAndSpritesAreSet) {
    engine::GameObject* go = Make("Fx");
    auto* particles = go->AddComponent<engine::ParticleSystem>();
    auto* renderer = go->AddComponent<engine::SpriteRenderer>();
    auto star = std::make_shared<engine::Sprite>();
    star->SetName("Star");
    auto notASprite = std::make_shared<engine::Texture2D>(1, 1);
    notASprite->SetName("Pixels");
    fsm::StateMachine* m = Machine(go, "User", [&](fsm::StateMachine& sm) {
        sm.AddVariable("tint", fsm::VariableType::Color).Set(engine::Color(1, 0, 0, 1));
        fsm::State& s = sm.AddState("Run");
        s.AddAction<SetParticleEmissionEnable>()->enable = false;
        s.AddAction<SetSprite>()->spriteObj.SetValue(star);
        auto* color = s.AddAction<SetSpriteColor>();
        color->toColor.UseVariable("tint");
        color->everyFrame = true;
        s.AddTransition("wrong", "Wrong");
        s.AddTransition("clear", "Clear");
        sm.AddState("Wrong").AddAction<SetSprite>()->spriteObj.SetValue(notASprite);
        sm.AddState("Clear").AddAction<SetSprite>();
    });
    Take();
    Step();
    EXPECT_FALSE(particles->emission.enabled);
    EXPECT_EQ(renderer->sprite, star);
    EXPECT_EQ(renderer->color, engine::Color(1, 0, 0, 1));
    m->FindVariable("tint")->Set(engine::Color(0, 0, 1, 1));
    Step();
    EXPECT_EQ(renderer->color, engine::Color(0, 0, 1, 1)) << "every frame";
    EXPECT_EQ(Take(), Lines{});

    m->SendEvent("wrong");
    EXPECT_EQ(Take(), Lines{"error: User : Wrong : SetSprite : Pixels is not a sprite"});
    EXPECT_EQ(renderer->sprite, star);
    m->SendEvent("clear");
}

}  // namespace
}  // namespace ardeno::statemachine
