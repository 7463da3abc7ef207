#pragma once
// A real project database whose usage array holds the 36 empty records, committed, as the
// activation leaves it before it fills them.

#include "appengine/usage_tracker/UsageTracker.h"

#include "model/fixtures/tests/ProjectTestSupport.h"

#include <functional>

namespace UsageTest {

class UsageDatabase : public ModelTest::ProjectDatabase {
protected:
    void SetUp() override
    {
        ProjectDatabase::SetUp();
        Archive::EditTransaction t;
        UsageTracker::addRecords();
        t.commit();
    }

    // Runs the body inside one committed edit.
    static void edit(const std::function<void()>& body)
    {
        Archive::EditTransaction t;
        body();
        t.commit();
    }
};

} // namespace UsageTest
