// The open project's controller API version on a real project database: the value and the
// multi-controller flag read at activation, the value kept in step by the version command, and
// the no-project state after closing.

#include "io/UserApiVersion.h"

#include "model/ProjectProperties.h"
#include "model/fixtures/tests/ProjectTestSupport.h"
#include "output/Controller.h"

#include <gtest/gtest.h>

namespace {

class ApiVersionProject : public ModelTest::ProjectDatabase {
protected:
    void TearDown() override
    {
        deactivateUserApiVersion();
        ModelTest::ProjectDatabase::TearDown();
    }
    void project(quint16 version, int controllers)
    {
        ProjectProperties properties;
        properties.setUserApiVersion(version);
        add(0, properties, 0);
        for (int i = 0; i < controllers; ++i)
            add(Controller::ArrayId, Controller(1));
    }
    void setVersion(quint16 version)
    {
        Archive::EditTransaction t;
        Archive::editObject(0, 0).as<ProjectProperties>()->setUserApiVersion(version);
        t.commit();
    }
};

} // namespace

TEST(UserApiVersion, NamesOfTheVersions)
{
    EXPECT_EQ(userApiVersionName(0), QStringLiteral("Legacy"));
    EXPECT_EQ(userApiVersionName(1), QStringLiteral("1.0"));
    EXPECT_EQ(userApiVersionName(11), QStringLiteral("11.0"));
    EXPECT_EQ(userApiVersionName(12), QStringLiteral("12.0 (latest)"));
    EXPECT_EQ(userApiVersionName(13), QString());
    EXPECT_EQ(userApiVersionName(0xFFFF), QString());
}

TEST_F(ApiVersionProject, NoProjectMeansTheLatestVersionAndNoFlag)
{
    EXPECT_EQ(userApiVersion(), 12);
    EXPECT_FALSE(isMultiControllerProject());
}

TEST_F(ApiVersionProject, VersionFourWithThreeControllersKeepsTheFlagOff)
{
    project(4, 3);
    activateUserApiVersion();
    EXPECT_EQ(userApiVersion(), 4);
    EXPECT_FALSE(isMultiControllerProject());

    // The same project at version 5 keeps variables per controller.
    setVersion(5);
    activateUserApiVersion();
    EXPECT_EQ(userApiVersion(), 5);
    EXPECT_TRUE(isMultiControllerProject());

    // Controllers added later do not change the flag; the next activation does.
    Archive::EditTransaction t;
    for (quint32 id : {0u, 1u}) {
        Archive::ObjectPtr p = Archive::editObject(Controller::ArrayId, id);
        Archive::removeObject(Controller::ArrayId, p);
    }
    t.commit();
    EXPECT_TRUE(isMultiControllerProject());
    activateUserApiVersion();
    EXPECT_FALSE(isMultiControllerProject()) << "one controller never sets it";
}

TEST_F(ApiVersionProject, TheCommandKeepsTheValueAndClosingReturnsToTheLatest)
{
    project(3, 1);
    activateUserApiVersion();
    EXPECT_EQ(userApiVersion(), 3);
    setUserApiVersion(7);
    EXPECT_EQ(userApiVersion(), 7);
    deactivateUserApiVersion();
    EXPECT_EQ(userApiVersion(), 12);
    EXPECT_FALSE(isMultiControllerProject());
}
