#include "BLEDownloadFixture.h"
#include "support/CaseName.h"

#include "device/ble/PlatformFiles.h"

#include <unistd.h>

using bletest::ScopedTempDir;

namespace
{
class TempLibDirectory : public ::testing::Test
{
protected:
    static void write(const juce::File& file)
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithText("x"));
    }
    static void link(const juce::File& target, const juce::File& at)
    {
        ASSERT_TRUE(at.getParentDirectory().createDirectory());
        ASSERT_EQ(symlink(target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    }

    ScopedTempDir temp;
    const juce::File outer = temp.dir.getChildFile("lib");
    const juce::File inner = outer.getChildFile("lib");
    // Lies outside the temporary "lib" folder: must survive every cleaning.
    const juce::File elsewhere = temp.dir.getChildFile("elsewhere");
};
} // namespace

TEST_F(TempLibDirectory, removesTheInnerLibTreeAndKeepsTheOuterFolder)
{
    write(inner.getChildFile("a/b/deep.bin"));
    write(inner.getChildFile(".hidden"));
    write(outer.getChildFile("keep.txt"));

    EXPECT_EQ(prepareTempLibDirectory(), outer.getFullPathName().toStdString());
    EXPECT_FALSE(pathExists(inner));
    EXPECT_TRUE(outer.getChildFile("keep.txt").existsAsFile());
}

TEST_F(TempLibDirectory, withNothingThereReturnsThePathAndCreatesNothing)
{
    EXPECT_EQ(prepareTempLibDirectory(), outer.getFullPathName().toStdString());
    EXPECT_FALSE(outer.exists());
}

TEST_F(TempLibDirectory, neverFollowsSymbolicLinks)
{
    write(elsewhere.getChildFile("precious.txt"));
    link(elsewhere, inner.getChildFile("linkedFolder"));
    link(elsewhere.getChildFile("precious.txt"), inner.getChildFile("linkedFile"));

    prepareTempLibDirectory();
    EXPECT_FALSE(pathExists(inner));
    EXPECT_TRUE(elsewhere.getChildFile("precious.txt").existsAsFile());
}

TEST_F(TempLibDirectory, anInnerLinkIsRemovedButNotItsTarget)
{
    write(elsewhere.getChildFile("precious.txt"));
    link(elsewhere, inner);

    prepareTempLibDirectory();
    EXPECT_FALSE(pathExists(inner));
    EXPECT_TRUE(elsewhere.getChildFile("precious.txt").existsAsFile());
}

TEST_F(TempLibDirectory, aDanglingInnerLinkIsRemoved)
{
    link(temp.dir.getChildFile("missing"), inner);
    ASSERT_FALSE(inner.exists());
    ASSERT_TRUE(pathExists(inner));

    prepareTempLibDirectory();
    EXPECT_FALSE(pathExists(inner));
}

TEST_F(TempLibDirectory, throughALinkedOuterFolderNothingIsDeleted)
{
    write(elsewhere.getChildFile("lib/precious.txt"));
    link(elsewhere, outer);

    prepareTempLibDirectory();
    EXPECT_TRUE(elsewhere.getChildFile("lib/precious.txt").existsAsFile());
}

struct TmpDirCase : kxtest::NamedCase
{
    const char* tmpdir; // null: unset
    bool fallsBack;
};

class UserTempFolder : public ::testing::TestWithParam<TmpDirCase>
{
};

TEST_P(UserTempFolder, honoursAnAbsoluteTmpdirAndOtherwiseUsesTmp)
{
    ScopedTempDir temp; // restores TMPDIR afterwards
    if (GetParam().tmpdir != nullptr)
        setenv("TMPDIR", GetParam().tmpdir, 1);
    else
        unsetenv("TMPDIR");
    const auto expected = GetParam().fallsBack ? juce::File("/tmp") : juce::File(GetParam().tmpdir);
    EXPECT_EQ(userTempFolder(), expected);
}

INSTANTIATE_TEST_SUITE_P(BLE, UserTempFolder,
                         ::testing::Values(TmpDirCase{"absolute", "/var/tmp/user", false},
                                           TmpDirCase{"unset", nullptr, true}, TmpDirCase{"empty", "", true},
                                           TmpDirCase{"relative", "tmp", true}),
                         kxtest::CaseName{});
