// The package Atelix loaded as the client loads it, from its file: it names itself, the packages it requires come
// into the process with it, and its classes (the lists, cards and dialogs the menu and its screens open, the
// paint-mixing driver) are registered by their names under their parents.
#include "testkit/PackageLoad.h"

#include "base/forms/FormClasses.h"

#include <gtest/gtest.h>

#include <iterator>

// Its own scope: the test files of an executable are compiled together in batches.
namespace AtelixLoadTestUnit {

const char *const kScreens[] = {"TfBrServiceItem",      "TfEdServiceItem",           "TfBrVehicleModel",
                                "TfBrServiceOrder",     "TfEdServiceOrder",          "TfBrPostSrvItemOrder",
                                "TfEdPostSrvItemOrder", "TfSelectObjectsForTransfer"};

// The package is loaded once a program, by whichever case runs first; none of its classes is known before.
void loadOnce()
{
    static const bool loaded = [] {
        for (const char *name : kScreens) EXPECT_EQ(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
        ExpectPackageLoads(
            QStringLiteral(CORVAN_PACKAGE_FILE), "Atelix", {QStringLiteral("libVendara.so")},
            {QStringLiteral("libStemwerk.so"), QStringLiteral("libLexicor.so"), QStringLiteral("libVendara.so")});
        return true;
    }();
    (void)loaded;
}

TEST(AtelixLoadTest, ThePackageLoadsWithThePackagesItRequiresAndRegistersItsScreens)
{
    loadOnce();
    for (const char *name : kScreens) EXPECT_NE(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
}

// The package's 31 classes, each with its parent. "Later" ones (the damage valuation, the offers, the resource journal
// and work schedule, maintenance, the search report, appointments, calendars, templates, vehicle movements, fault
// areas and the workshop setup) come with a later step: until then they may be missing, and one registered already
// must have its parent. Every other one is there.
TEST(AtelixLoadTest, EveryWorkshopClassIsRegisteredUnderItsParent)
{
    loadOnce();
    enum When { Now, Later };
    struct Row {
        const char *name, *parent;
        When when;
        // The service order is built on the sale documents' screen base, which sits on the document panel base.
        const char *builtOn = nullptr;
    };
    const Row rows[] = {{"TfBrServiceItem", "TfBaseBrowseCard", Now},
                        {"TfEdServiceItem", "TfBaseEditMaster", Now},
                        {"TfEdSrvFaultArea", "TfBaseEditTreeView", Later},
                        {"TfEdServiceSetup", "TfBaseEditMaster", Later},
                        {"TfBrPostSrvItemOrder", "TfBaseBrowseCardPostedDocument", Now},
                        {"TfEdPostSrvItemOrder", "TfBaseEditPostedDocument", Now},
                        {"TfPaintsSumQty", "TForm", Now},
                        {"TfSelectDamageNo", "TfBaseEditGrid", Later},
                        {"TfBrDATDamageSelector", "TForm", Later},
                        {"TfEdServiceOrder", "TfBaseEditDocumentPanel", Now, "TfEdBaseSaleDocument"},
                        {"TfEdSrvLineWorksheet", "TfBaseEditGrid", Now},
                        {"TfEdResJournal", "TfBaseEditGridJournal", Later},
                        {"TfBrServiceOrder", "TfBaseBrowseCardDocument", Now},
                        {"TfSelectObjectsForTransfer", "TfBaseHintDialog", Now},
                        {"TfBrVehicleModel", "TfBaseEditGrid", Now},
                        {"TfEdInnerOrder", "TfBaseEditMasterDetail", Now},
                        {"TfEdPostInnerOrder", "TfBaseEditMasterDetail", Now},
                        {"TfEdSrvItemManage", "TfBaseEditMaster", Later},
                        {"TfBrSrvLineDetails", "TfBaseEditTabGrid", Now},
                        {"TfEdServiceOrderOffer", "TfBaseEditDocumentPanel", Later},
                        {"TfEdResourceWorkSchedule", "TfBaseEditMaster", Later},
                        {"TfBrSearchReport", "TfBaseBrowseCardDocument", Later},
                        {"TfEdServiceSchedule", "TfBaseEditMaster", Later},
                        {"TfEdServiceScheduleCalendar", "TfEdCalendar", Later},
                        {"TfEdServiceCalendar", "TfEdCalendar", Later},
                        {"TfEdServiceTemplate", "TfBaseEditMaster", Later},
                        {"TfEdPostServiceOrderOffer", "TfEdServiceOrderOffer", Later},
                        {"TfEdTransire", "TfBaseEditDocument", Later},
                        {"TPMixBASFv14", "TComponent", Now},
                        {"TfPaintMixSettings", "TfBase", Now},
                        {"TfEdModificationService", "TfBaseEditGrid", Now}};
    ASSERT_EQ(std::size(rows), 31u);
    int now = 0;
    for (const Row &r : rows) {
        const TFormClass *c = GetRegisterFormClass(QString::fromLatin1(r.name));
        if (!c) {
            EXPECT_NE(r.when, Now) << r.name << " is not registered";
            continue;
        }
        now += r.when == Now ? 1 : 0;
        EXPECT_EQ(c->Parents.value(0).toStdString(), r.builtOn ? r.builtOn : r.parent) << r.name;
        if (r.builtOn) {
            EXPECT_TRUE(c->InheritsFrom(QString::fromLatin1(r.parent))) << r.name;
        }
    }
    EXPECT_EQ(now, 16);
    // Registering a class again leaves the one entry it had.
    const TFormClass *order = GetRegisterFormClass(QStringLiteral("TfEdServiceOrder"));
    ASSERT_NE(order, nullptr);
    const int count = FormClassCount();
    RegisterFormClass(TFormClass(*order));
    EXPECT_EQ(FormClassCount(), count);
}

}   // namespace AtelixLoadTestUnit
