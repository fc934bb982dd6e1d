// Operations that take several values at once, and references that accept any component.
#include "QuietLog.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

namespace pb {

class ArrayTaker : public Component {
    PB_COMPONENT(ArrayTaker)
public:
    ValueArray got;
    int calls = 0;
    Ref<Component> anything;
    // The lambda stores the array and counts the call, so a refused call can be told from one that
    // delivered an equal array.
    static void reflect(TypeBuilder<ArrayTaker>& t) {
        t.field("anything", &ArrayTaker::anything).op("take", [](ArrayTaker& self, const ValueArray& a) {
            self.got = a;
            ++self.calls;
        });
    }
};
PB_REGISTER(ArrayTaker);

namespace {

TEST(RegistryArrays, AnOperationTakesAnArrayAndRefusesAnythingElse) {
    pbtest::QuietLog quiet;
    Engine engine;
    auto* t = engine.createObject("T")->addComponent<ArrayTaker>();
    EXPECT_EQ(typeOf<ArrayTaker>().op("take")->arg, Kind::Array);
    // One array may mix kinds: here an int and a string.
    ASSERT_TRUE(t->call("take", Value(ValueArray{int32_t{7}, std::string("x")})));
    ASSERT_EQ(t->got.size(), 2u);
    EXPECT_EQ(t->got[0].toInt(), 7);
    EXPECT_EQ(t->got[1].toStringValue(), "x");
    // A lone number is not wrapped into an array of one. The call is refused before the lambda
    // runs, so the count stays at 1.
    EXPECT_FALSE(t->call("take", Value(int32_t{7})));
    EXPECT_EQ(t->calls, 1);
    // A message carries the array the same way.
    EXPECT_EQ(engine.sendMessage(t->gameObject(), "take", Value(ValueArray{true})), 1);
    EXPECT_EQ(t->calls, 2);
    EXPECT_EQ(t->got.size(), 1u);
}

TEST(RegistryArrays, AReferenceToComponentTakesAnyComponent) {
    Engine engine;
    auto* t = engine.createObject("T")->addComponent<ArrayTaker>();
    const FieldInfo* f = typeOf<ArrayTaker>().field("anything");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(typeOf<ArrayTaker>().isA(f->type.componentType()));
    // Sets the field through its type description, from a plain Component pointer rather than the
    // concrete type. The component refers to itself, which spares a second object.
    EXPECT_TRUE(f->set(*t, Value(static_cast<Component*>(t))));
    EXPECT_EQ(t->anything.get(), t);
}

}  // namespace
}  // namespace pb
