/*
 * Checks intrusive reference counting from the bare counter up to the smart pointers. Tracked
 * objects report their destruction through an outside int, so a test can tell a changed count from
 * an actual delete. Raw _incRef and _decRef calls come first, then DECREF, which also deletes,
 * then pointers sharing the object's own count.
 */
#include "microedition/ReferenceCounted.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "microedition/Object.h"
#include "microedition/ReferenceCountedPointer.h"

namespace {

// Counts its own destructions so that tests see exactly when it goes.
class Tracked : public midp::Object {
public:
    explicit Tracked(int* destroyed) : m_Destroyed(destroyed) {}
    ~Tracked() override { ++*m_Destroyed; }

private:
    // Not owned; the int must outlive the object, so the tests declare it first.
    int* m_Destroyed;
};

struct DecRefCase {
    int increments;
    bool expectedResult;
    int expectedCount;
};

TEST(ReferenceCountedTest, DecRefReportsOnlyTheDropFromOneToZero)
{
    const DecRefCase cases[] = {
        {1, true, 0},
        {2, false, 1},
        {0, false, -1},  // never held: a stray release must not delete
    };
    for (const DecRefCase& c : cases) {
        int destroyed = 0;
        // Can live on the stack because _decRef itself does not delete, which the last check of
        // the loop confirms.
        Tracked object(&destroyed);
        for (int i = 0; i < c.increments; ++i) {
            object._incRef();
        }
        EXPECT_EQ(c.expectedResult, object._decRef()) << "after " << c.increments << " increments";
        EXPECT_EQ(c.expectedCount, object.GetReferenceCount());
        EXPECT_EQ(0, destroyed);
    }
}

TEST(ReferenceCountedTest, DecrefDeletesOnlyOnTheLastRelease)
{
    int destroyed = 0;
    Tracked* object = new Tracked(&destroyed);
    object->_incRef();
    object->_incRef();
    EXPECT_FALSE(midp::DECREF(object));
    EXPECT_EQ(0, destroyed);
    // The count goes 2, 1, 0, and this second release deletes, so object dangles from here on.
    EXPECT_TRUE(midp::DECREF(object));
    EXPECT_EQ(1, destroyed);
    // Null is accepted and reported as no deletion.
    EXPECT_FALSE(midp::DECREF(nullptr));

    // An object at count 0 survives DECREF (count -1) and is still ours to free.
    Tracked* unheld = new Tracked(&destroyed);
    EXPECT_FALSE(midp::DECREF(unheld));
    EXPECT_EQ(1, destroyed);
    delete unheld;
    EXPECT_EQ(2, destroyed);
}

TEST(ReferenceCountedTest, PointerHoldsUntilTheLastHolderGoes)
{
    int destroyed = 0;
    {
        midp::ReferenceCountedPointer<Tracked> a(new Tracked(&destroyed));
        // A new object starts at count 0, and the pointer taking it makes that 1.
        EXPECT_EQ(1, a->GetReferenceCount());
        {
            midp::ReferenceCountedPointer<Tracked> b = a;
            EXPECT_EQ(2, a->GetReferenceCount());
            // The count lives in the object, so a Boost pointer made from the raw address joins
            // the same count instead of starting its own.
            boost::intrusive_ptr<Tracked> c(a.get());
            EXPECT_EQ(3, a->GetReferenceCount());
        }
        EXPECT_EQ(1, a->GetReferenceCount());
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(1, destroyed);
}

TEST(ReferenceCountedTest, AssigningTheHeldObjectAgainKeepsItAlive)
{
    int destroyed = 0;
    midp::ReferenceCountedPointer<Tracked> a(new Tracked(&destroyed));
    midp::ReferenceCountedPointer<Tracked>& alias = a;
    // Each of these three forms hands the pointer what it already holds. Releasing before
    // acquiring would take the count from 1 to 0 and delete the object in use.
    a = alias;
    a = a.get();
    a.reset(a.get());
    // An assertion that ends the test, since the next line dereferences the pointer.
    ASSERT_TRUE(a);
    EXPECT_EQ(1, a->GetReferenceCount());
    EXPECT_EQ(0, destroyed);

    // Replacing the object drops the old one's last reference, so the shared counter reaches 1;
    // the reset below brings it to 2.
    a = new Tracked(&destroyed);
    EXPECT_EQ(1, destroyed);
    a.reset();
    EXPECT_EQ(2, destroyed);
    EXPECT_FALSE(a);
}

TEST(ReferenceCountedTest, ObjectsAreEqualOnlyToThemselves)
{
    int destroyed = 0;
    // Both objects exist at once and share a counter, so identity is what tells them apart.
    Tracked a(&destroyed);
    Tracked b(&destroyed);
    EXPECT_TRUE(a.Equals(&a));
    EXPECT_FALSE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_EQ(a.HashCode(), a.HashCode());
    EXPECT_NE(a.HashCode(), b.HashCode());
}

}  // namespace
