// The screen classes the base package registers when it is loaded: every built class of its screen and dialog
// units is in the registry once, and the dialogs callers create by class reference are not. The registry is read
// as it stands when the test program starts, before any fixture replaces it with a class list of its own.
#include "base/forms/FormClasses.h"

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace RegisteredClassesTestUnit {

const QList<TFormClass> &classesAtStart()
{
    static const QList<TFormClass> classes = RegisteredFormClasses();
    return classes;
}
const bool captured = (classesAtStart(), true);

// Unit by unit as the base package registers them.
const char *const kRegistered[] = {
    "TfBaseEdit",
    "TfBaseEditMaster",
    "TfEdQuillasetOptions",
    "TfPrintSetup",
    "TfBaseEditMasterDetail",
    "TfBaseEditDocument",
    "TfChangesLog",
    "TfEdPostDocumentEdit",
    "TfBaseBrowse",
    "TfBaseCreatTemplate",
    "TfComplianceItems",
    "TfBaseEditGrid",
    "TfSettings",
    "TfBaseEditGridSmall",
    "TfBaseEditGridMed",
    "TfChangePass",
    "TfBaseBrowseCard",
    "TfBaseEditGridFilter",
    "TfBrSelectPrintForm",
    "TfBaseEditGridJournal",
    "TfBaseBrowseCardDocument",
    "TfChangeCurrencyRate",
    "TfBaseEditGridFilterPanel",
    "TfBaseEditGridFilterMultyQuery",
    "TfBrNavigateDoc",
    "TfBaseEditPostedDocument",
    "TfBaseBrowseCardPostedDocument",
    "TfEdJournalType",
    "TfEdAnnulDocument",
    "TfBaseEditTreeView",
    "TfBaseEditDocumentPanel",
    "TfBrReport",
    "TfBrSelectDocument",
    "TfBrPostDocumentSelect",
    "TfBrGlobalDocument",
    "TfEdBaseGlobalDocument",
    "TfBaseBrowseCardNoDelete",
    "TfEdFormOptions",
    "TfEdColorOptions",
    "TfBrBaseOrderDocument",
    "TfSelectQueryRows",
    "TfBaseEditMasterDetPages",
    "TfBrContragentEntryDetail",
    "TfBrLinesDescription",
    "TfSelectGrid",
    "TfDocumentForCheckType",
    "TfEdSetQuantity",
    "TfEditGrid",
    "TSEPeDocument",
    "TBSeDocument",
    // The mail composer, the remote-support window, the order basket.
    "TfSendMail",
    "TfRemoteSupport",
    "TfAddToBasket",
    "TfSendOrderFromBasket",
    "TfeDocBankServiceSettings",
    // The payment journals.
    "TfPaymentJournal",
    "TfPostPaymentJournal",
    "TfEdGeneratePayments",
    "TfEdGenerateAdvancePayment",
    // The calendar base and the calendar event card.
    "TfEdCalendar",
    "TfEdAddCalendarEvents",
    // The synchronisation screens.
    "TfEdQueryNodes",
    "TfEdSQLNodes",
    "TfEdSynchSchema",
    "TfEdDBSynchOptions",
    "TfSynchWizard",
    // The start page.
    "TfHome",
    // The VIES declaration.
    "TfEdVIESDeclaration",
};

// Created by class reference by their callers, never looked up by name.
const char *const kNotRegistered[] = {
    "TfSelectOption",    "TfSelectListItem", "TfSelectXMLSchemas",       "TfChoiceFromCheckList",
    "TfBaseEditTabGrid", "TfItemInfo",       "TfRequestInterestComment",
};

TEST(RegisteredClassesTest, TheBasePackageRegistersItsScreenAndDialogClassesOnce)
{
    ASSERT_TRUE(captured);
    QHash<QString, int> count;
    for (const TFormClass &c : classesAtStart()) ++count[c.Name];
    for (const char *name : kRegistered) EXPECT_EQ(count.value(QString::fromLatin1(name)), 1) << name;
    for (const char *name : kNotRegistered) EXPECT_EQ(count.value(QString::fromLatin1(name)), 0) << name;
}

// Classes without a menu node say how they are opened, so the client's self-test does not look for their node;
// screens opened by FormID from the menu say nothing.
TEST(RegisteredClassesTest, TheBasesAndDialogsSayHowTheyAreOpened)
{
    const struct {
        const char *name;
        bool withoutMenu;
    } cases[] = {
        {"TfBaseEdit", true},
        {"TfBaseEditPostedDocument", true},
        {"TfBaseEditTreeView", true},
        {"TfChangeCurrencyRate", true},
        {"TfEdAnnulDocument", true},
        {"TfChangePass", true},
        {"TfEditGrid", true},
        {"TfBaseEditGrid", true},
        {"TfEdFormOptions", false},
        {"TfEdQuillasetOptions", false},
        {"TfComplianceItems", false},
        {"TfeDocBankServiceSettings", true},
        {"TBSeDocument", true},
        {"TfSendMail", true},
        {"TfRemoteSupport", true},
        {"TfAddToBasket", false},
        {"TfEdCalendar", true},
        {"TfEdAddCalendarEvents", false},
        {"TfHome", true},
        {"TfSendOrderFromBasket", false},
        {"TfPaymentJournal", false},
        {"TfPostPaymentJournal", false},
        {"TfEdGeneratePayments", true},
        {"TfEdGenerateAdvancePayment", true},
    };
    for (const auto &c : cases) {
        const TFormClass *found = nullptr;
        for (const TFormClass &k : classesAtStart())
            if (k.Name == QLatin1String(c.name)) found = &k;
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(!found->OpenedWithoutMenu.isEmpty(), c.withoutMenu) << c.name;
    }
}

}
