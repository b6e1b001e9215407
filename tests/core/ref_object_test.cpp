/*
 * Tests the intrusive count behind ref_ptr and the weak references behind safe_ptr and
 * safe_object_ref. The object's count and its doubly linked weak list are read through the
 * inspector. tracked reports each destruction into a caller's counter and can hold a strong child,
 * so tests can release an object from inside itself or its parent. Every list comparison goes
 * through weak_list, which also checks the back links.
 */
#include "core/ref_object.h"
#include "tests/support/ref_object_inspector.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvane;

namespace
{
using inspect = ref_object_inspector;

// Counts its destructions into a caller's counter and can hold another object.
struct tracked : ref_object
{
    explicit tracked(int* destroyed = nullptr) : destroyed(destroyed) {}
    ~tracked() override
    {
        if(destroyed)
            ++*destroyed;
    }
    // May be null, in which case the destructor reports nothing.
    int* destroyed;
    // A strong reference held inside the object, used for releases that start within an object.
    ref_ptr<tracked> child;
    int value = 0;
};

// The weak list from the head, checking every back link on the way.
std::vector<const safe_object_ref*> weak_list(const ref_object& object)
{
    std::vector<const safe_object_ref*> nodes;
    const safe_object_ref* prev = nullptr;
    for(const safe_object_ref* walk = inspect::head(object); walk; walk = inspect::next(*walk))
    {
        // The head's back link must be null, and every later node's back link must be the node
        // before it.
        EXPECT_EQ(inspect::prev(*walk), prev);
        nodes.push_back(walk);
        prev = walk;
    }
    return nodes;
}

bool is_cleared(const safe_object_ref& node)
{
    // A cleared node points at no object and is linked to nothing in either direction.
    return !node.get_object() && !inspect::prev(node) && !inspect::next(node);
}
} // namespace

TEST(RefPtr, NullIsAcceptedEverywhere)
{
    ref_ptr<tracked> none(nullptr);
    EXPECT_TRUE(none.is_null());
    EXPECT_FALSE(none.is_valid());
    EXPECT_EQ(none.get_pointer(), nullptr);
    none = nullptr;
    ref_ptr<tracked> copy(none);
    copy = none;
    EXPECT_TRUE(copy.is_null());

    safe_ptr<tracked> weak(nullptr);
    weak = nullptr;
    EXPECT_TRUE(weak.is_null());
}

TEST(RefPtr, LastStrongReferenceDestroysAndWeakPointersReadNull)
{
    int destroyed = 0;
    auto* object = new tracked(&destroyed);
    EXPECT_EQ(inspect::count(*object), 0);
    // A weak pointer adds nothing to the count, which stays 0 until the first ref_ptr.
    safe_ptr<tracked> weak(object);
    {
        ref_ptr<tracked> first(object);
        EXPECT_EQ(inspect::count(*object), 1);
        {
            ref_ptr<tracked> second(first);
            EXPECT_EQ(inspect::count(*object), 2);
        }
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(inspect::count(*object), 1);
        EXPECT_EQ(weak.get_pointer(), object);
        EXPECT_EQ(first->value, 0);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(weak.is_null());
    EXPECT_EQ(weak.get_pointer(), nullptr);
}

TEST(RefPtr, AssigningTheHeldObjectWithTheOnlyReferenceKeepsIt)
{
    int destroyed = 0;
    auto* object = new tracked(&destroyed);
    ref_ptr<tracked> only(object);

    // Assigning the held object again must not let the count reach zero, or the object would be
    // destroyed while still held.
    only = object;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(inspect::count(*object), 1);

    ref_ptr<tracked>& alias = only;
    only = alias;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(inspect::count(*object), 1);
    EXPECT_EQ(only.get_pointer(), object);
}

TEST(RefPtr, AssigningAnObjectKeptAliveOnlyByTheOldOneKeepsIt)
{
    // Through a ref_ptr that lives inside the object being released, and
    // through a plain pointer read from it.
    for(bool through_ref_ptr : {true, false})
    {
        int parent_destroyed = 0;
        int child_destroyed = 0;
        ref_ptr<tracked> holder(new tracked(&parent_destroyed));
        holder->child = new tracked(&child_destroyed);
        tracked* const child = holder->child;

        // Both forms must take the child's count before the parent is released. Destroying the
        // parent also ends its child member, the only other reference to the child.
        if(through_ref_ptr)
            holder = holder->child;
        else
            holder = child;

        EXPECT_EQ(parent_destroyed, 1) << through_ref_ptr;
        EXPECT_EQ(child_destroyed, 0) << through_ref_ptr;
        EXPECT_EQ(holder.get_pointer(), child);
        EXPECT_EQ(inspect::count(*child), 1);
    }
}

TEST(RefPtr, ReleasingTheLastReferenceFromInsideTheObjectItself)
{
    // The holder is a member of the object it releases: it must not be
    // touched after the release destroys it.
    int destroyed = 0;
    auto* object = new tracked(&destroyed);
    object->child = object;
    EXPECT_EQ(inspect::count(*object), 1);
    // The release destroys the object and, with it, this member; the test expects exactly one
    // destruction.
    object->child = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(RefObject, DestroyingOneOfThreeWeakReferences)
{
    tracked object;
    safe_object_ref first(&object);
    auto* middle = new safe_object_ref(&object);
    auto* last = new safe_object_ref(&object);
    // New weak references join at the head, so the list runs newest first.
    EXPECT_EQ(weak_list(object), (std::vector<const safe_object_ref*>{last, middle, &first}));

    delete middle;
    EXPECT_EQ(weak_list(object), (std::vector<const safe_object_ref*>{last, &first}));

    delete last;
    EXPECT_EQ(weak_list(object), std::vector<const safe_object_ref*>{&first});
}

TEST(RefObject, SurvivingWeakReferencesReadNullAfterDestruction)
{
    auto* object = new tracked;
    safe_ptr<tracked> a(object), b(object), c(object);
    // b leaves the list before the delete; a and c are cleared by the destruction.
    b = nullptr;
    delete object;
    EXPECT_TRUE(a.is_null());
    EXPECT_TRUE(b.is_null());
    EXPECT_TRUE(c.is_null());
}

TEST(RefObject, RetargetingToTheWatchedObjectMovesTheNodeToTheHead)
{
    tracked object;
    safe_object_ref older(&object);
    safe_object_ref newer(&object);
    ASSERT_EQ(inspect::head(object), &newer);

    // Setting the same object again unlinks the node and relinks it at the head, moving it in
    // front of newer. The self-assignment below keeps that order.
    older.set(&object);
    EXPECT_EQ(weak_list(object), (std::vector<const safe_object_ref*>{&older, &newer}));

    safe_object_ref& alias = older;
    older = alias;
    EXPECT_EQ(weak_list(object), (std::vector<const safe_object_ref*>{&older, &newer}));
}

TEST(RefObject, ClearedWeakReferenceBehavesAsNull)
{
    tracked live;
    auto* doomed = new tracked;
    auto* node = new safe_object_ref(doomed);
    delete doomed;
    EXPECT_TRUE(is_cleared(*node));

    // Unregistering, reassigning and destroying a cleared node touch no memory
    // of the destroyed object.
    node->unregister_reference();
    // The cleared node then joins live's list as its only entry and leaves it again when deleted.
    node->set(&live);
    EXPECT_EQ(weak_list(live), std::vector<const safe_object_ref*>{node});
    delete node;
    EXPECT_EQ(inspect::head(live), nullptr);

    safe_ptr<tracked> weak(new tracked);
    // Deleting through the raw pointer clears the safe_ptr, just as a count reaching zero does.
    delete weak.get_pointer();
    EXPECT_TRUE(weak.is_null());
    weak = &live;
    EXPECT_EQ(weak.get_pointer(), &live);
}

TEST(RefObject, ObjectsNeverHeldStrongClearWeakReferencesWhenTheyEnd)
{
    safe_ptr<tracked> from_delete;
    safe_ptr<tracked> from_scope;
    {
        tracked local;
        // Neither object is ever held by a ref_ptr, so its count stays 0. Ending it by delete or
        // by scope still clears its weak pointers.
        from_scope = &local;
        auto* owned = new tracked;
        from_delete = owned;
        delete owned;
        EXPECT_TRUE(from_delete.is_null());
        EXPECT_TRUE(from_scope.is_valid());
    }
    EXPECT_TRUE(from_scope.is_null());
}

TEST(RefObject, WeakPointersSeeTheObjectDuringDerivedDestructors)
{
    struct watched : ref_object
    {
        watched(const safe_ptr<watched>* weak, bool* seen) : weak(weak), seen(seen) {}
        // Runs before the base part clears the weak list, so the weak pointer still reads this
        // object here.
        ~watched() override { *seen = weak->get_pointer() == this; }
        const safe_ptr<watched>* weak;
        bool* seen;
    };

    bool seen = false;
    safe_ptr<watched> weak;
    auto* object = new watched(&weak, &seen);
    weak = object;
    ref_ptr<watched> strong(object);
    strong = nullptr;
    EXPECT_TRUE(seen);
    EXPECT_TRUE(weak.is_null());
}

TEST(RefObject, CopiesStartWithNoCountAndNoWeakReferences)
{
    auto* source = new tracked;
    source->value = 5;
    ref_ptr<tracked> strong(source);
    safe_object_ref weak(source);

    // The copy takes value but starts with count 0 and no weak list, so deleting it leaves
    // source's list unchanged.
    auto* copy = new tracked(*source);
    EXPECT_EQ(copy->value, 5);
    EXPECT_EQ(inspect::count(*copy), 0);
    EXPECT_EQ(inspect::head(*copy), nullptr);
    delete copy;
    EXPECT_EQ(weak_list(*source), std::vector<const safe_object_ref*>{&weak});

    // Assignment copies the rest of the object; each side keeps its own
    // count and weak references.
    tracked target;
    safe_object_ref target_weak(&target);
    // Assignment likewise copies value only, leaving both counts and both weak lists as they were.
    target = *source;
    EXPECT_EQ(target.value, 5);
    EXPECT_EQ(inspect::count(target), 0);
    EXPECT_EQ(weak_list(target), std::vector<const safe_object_ref*>{&target_weak});
    EXPECT_EQ(inspect::count(*source), 1);
    EXPECT_EQ(weak_list(*source), std::vector<const safe_object_ref*>{&weak});
}

TEST(RefObjectDeathTest, DestroyingAnObjectStillHeldStops)
{
    // inc_ref raises the count with no ref_ptr to lower it, so the stack object ends with count 1.
    // The base destructor is then expected to stop the process with a message matching this
    // pattern.
    EXPECT_DEATH(
        {
            tracked object;
            object.inc_ref();
        },
        "~ref_object.*_ref_count == 0");
}
