// The helpers of uCorvanUtils that work on the logged-in session: catalogue captions, the session's settings
// document and the filter description's default services.
#include "base/utils/uCorvanUtils.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/rtl/StringList.h"
#include "testkit/ScreenFixture.h"

#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

namespace CorvanUtilsSessionTestUnit {

class CorvanUtilsSession : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("CorvanUtilsSession"));
        if (HasFatalFailure()) return;
        connectAs();
    }
};

TEST_F(CorvanUtilsSession, FormCaptionIsThatOfTheCatalogueEntryAtThePosition)
{
    EXPECT_EQ(GetFormCaption(0), QString());   // an empty catalogue
    AddFormData(QStringLiteral("9001"),
                TFormData(QString::fromUtf8("Първи"), "TfA", "", 0, "", "", 0, "", "", "", false));
    AddFormData(QStringLiteral("9002"),
                TFormData(QString::fromUtf8("Втори"), "TfB", "", 0, "", "", 0, "", "", "", false));
    ASSERT_TRUE(dm->Gl_FormData);
    const int first = dm->Gl_FormData->IndexOf(QStringLiteral("9001"));
    const int second = dm->Gl_FormData->IndexOf(QStringLiteral("9002"));
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(GetFormCaption(first), QString::fromUtf8("Първи"));
    EXPECT_EQ(GetFormCaption(second), QString::fromUtf8("Втори"));
    EXPECT_EQ(GetFormCaption(-1), QString());
    EXPECT_EQ(GetFormCaption(dm->Gl_FormData->Count()), QString());
}

TEST_F(CorvanUtilsSession, SavedSettingsOfAScreenAreDeletedFromTheSessionDocument)
{
    QDomDocument *doc = dm->xmlSettings();
    ASSERT_NE(doc, nullptr);
    TStringList leaves;
    leaves.Add(QStringLiteral("Filter=x"));
    leaves.Add(QStringLiteral("FormWidth=800"));
    SaveNodeToXml(doc, QStringLiteral("Form_Id9001"), leaves, true);
    TStringList grid;
    grid.Add(QStringLiteral("Col=1"));
    SaveNodeToXml(doc, QStringLiteral("Form_Id9001Tag_Id3"), grid, true);
    DeleteUserSettings(9001, true, true, false);
    TStringList left;
    GetNodeFromXml(doc, QStringLiteral("Form_Id9001"), left);
    EXPECT_EQ(left.ToStringList(), QStringList{QStringLiteral("FormWidth=800")});
    EXPECT_TRUE(doc->documentElement().firstChildElement(QStringLiteral("Form_Id9001Tag_Id3")).isNull());
}

TEST_F(CorvanUtilsSession, FilterDescriptionAsksTheServerAndLeavesOutNamesWithoutCaptions)
{
    // The server answers the captions of the screen's field descriptions; a name the screen does not have gets
    // no line, and nothing is shown or breaks the caller.
    const Variant filter = VarArrayOf({VarArrayOf({"n.Name", "=", "A"}), VarArrayOf({"n.NoSuchField", "=", "B"})});
    EXPECT_EQ(TransformFilterToText(filter, Variant::Null(), 411), QStringLiteral("Име = A\r\n"));
    EXPECT_EQ(TransformFilterToText(VarArrayOf({VarArrayOf({"n.NoSuchField", "=", "B"})}), Variant::Null(), 411),
              QString());
}

}   // namespace CorvanUtilsSessionTestUnit
