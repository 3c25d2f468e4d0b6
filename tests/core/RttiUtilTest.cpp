/*
 * These tests check object creation from a registered qualified class name, and checked casts. The
 * fixture registers the types before each test. CreateAs creates an object and casts it to the
 * requested base, passing TClassArgs to constructors that take them, and CreateComponent gives the
 * new component an owner. Failures throw Exception with a message naming the static, target and
 * real classes.
 */
#include "core/RttiUtil.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct TAnimal : TObject {};
struct TDog : TAnimal {};
struct TStone : TObject {};
struct TWidget : TComponent {
    using TComponent::TComponent;
};
struct TWithArgs : TObject {
    // Keeps the ItemType and SetType it was given, so the test can see that the arguments arrived.
    explicit TWithArgs(const TClassArgs& a) : ItemType(a.ItemType), Set(a.SetType) {}
    std::string ItemType, Set;
};

struct TRegistered : testing::Test {
    void SetUp() override {
        TRttiUtil::RegisterType<TDog>("UDog.TDog");
        TRttiUtil::RegisterType<TStone>("UStone.TStone");
        TRttiUtil::RegisterType<TWidget>("UWidget.TWidget");
        TRttiUtil::RegisterType<TWithArgs>("UWithArgs.TWithArgs");
    }
};

} // namespace

TEST_F(TRegistered, CreatesByQualifiedName) {
    auto dog = TRttiUtil::CreateAs<TAnimal>("UDog.TDog");
    ASSERT_NE(dog, nullptr);
    // ClassName gives the bare class name, without the unit prefix used for registration.
    EXPECT_EQ(dog->ClassName(), "TDog");

    TClassArgs args;
    args.ItemType = "Table_Origin";
    args.SetType = "SetTypeNTo1";
    auto w = TRttiUtil::CreateAs<TWithArgs>("UWithArgs.TWithArgs", args);
    EXPECT_EQ(w->ItemType, "Table_Origin");
    EXPECT_EQ(w->Set, "SetTypeNTo1");

    TWidget owner;
    auto c = TRttiUtil::CreateComponent("UWidget.TWidget", &owner);
    EXPECT_EQ(c->Owner(), &owner);
}

TEST_F(TRegistered, UnknownNamesAndWrongClassesFailWithTheirMessages) {
    try {
        TRttiUtil::CreateObject("UNope.TNope");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Can not find class type: UNope.TNope");
    }
    try {
        // TStone is a TObject but not a TAnimal. The message names the static type TObject and the
        // real type TStone.
        TRttiUtil::CreateAs<TAnimal>("UStone.TStone");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cast Error: TObject to TAnimal, Real type: TStone");
    }
    TWidget widget;
    try {
        TRttiUtil::Cast<TAnimal>(static_cast<TComponent*>(&widget));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cast Error: TComponent to TAnimal, Real type: TWidget");
    }
    // A null pointer casts to null without throwing.
    EXPECT_EQ(TRttiUtil::Cast<TAnimal>(static_cast<TObject*>(nullptr)), nullptr);
}
