// The contragents' routines on the demo database: the other contragents of one Bulstat, the purposes of collecting
// personal data and their recording, forgetting personal data (all or nothing), applying entries to each other and
// linking contragents into groups, with what each refuses.
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ContragentRoutinesTestUnit {

namespace {

// Runs the contragent routines through SQL and compares what they return or leave in the tables as
// plain text. A test sets the session with Guard, reads the state with value, rows or remaining,
// runs a procedure through call and reads the state again. After a batch of refused calls the
// tests of purposes, entries and groups repeat the reading, so a refusal that wrote something
// shows up. The expected texts rest on the demo data and on the steps before them, so the order of
// the calls within a test matters.
class ContragentRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    QString value(const QString &sql, const SqlParams &params = {})
    {
        const SqlResult r = db.Execute(sql, params);
        return r.rows.isEmpty() ? QStringLiteral("<none>") : VarToStr(r.rows[0][0]);
    }
    // Flattens a result to one text: cells joined by a colon, rows by a space, as in "1:0 2:0". No
    // rows give an empty text. Values are not quoted, so blanks inside them stay visible next to
    // the separators.
    QString rows(const QString &sql)
    {
        QStringList out;
        for (const QList<Variant> &r : db.Execute(sql).rows) {
            QStringList cells;
            for (const Variant &v : r) cells << VarToStr(v);
            out << cells.join(u':');
        }
        return out.join(u' ');
    }
    // Turns a failure into a text: an empty result means the procedure ran through, anything else
    // is the message of its exception. Success is therefore compared with QString(), a refusal
    // with contains().
    QString call(const char *routine, const QList<Variant> &args)
    {
        try {
            db.CallProcedure(QString::fromLatin1(routine), args);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // The server method's arguments: the session's company, business group, user and session first.
    QList<Variant> method(const char *user, const QList<Variant> &rest)
    {
        // The user is a parameter so that a test can name one other than the session's; company,
        // business group and session stay fixed.
        QList<Variant> args{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                            Variant(QString::fromLatin1(user)), Variant(QStringLiteral("s1"))};
        return args + rest;
    }
    // One "type:remaining:opened" group for each entry, in the order of Id: "1:202:1" is an entry
    // of document type 1 with 202 left and still open, "4:0:0" one of type 4 that is used up and
    // closed.
    QString remaining(const QString &contragent)
    {
        return rows(QStringLiteral("SELECT DocumentType, Remaining, Opened FROM dv_ContragentEntry WHERE "
                                   "Contragent_Id = '%1' ORDER BY Id")
                        .arg(contragent));
    }
    // The lowest Id of that document type, hence the first such entry of the contragent. The
    // aggregate returns a row even when nothing matches, so rows[0][0] exists in either case.
    qint64 entryId(const QString &contragent, int documentType)
    {
        return db
            .Execute(QStringLiteral("SELECT min(Id) FROM G_ContragentEntry WHERE Contragent_Id = '%1' AND "
                                    "DocumentType = %2")
                         .arg(contragent)
                         .arg(documentType))
            .rows[0][0]
            .ToInt64();
    }
};

}   // namespace

TEST_F(ContragentRoutines, TheOtherContragentsOfOneBulstatAreThoseOfTheCompanyButTheCardsOwn)
{
    // D1 keeps blanks around its number to show that the stored value is compared trimmed but
    // returned as it stands; D3 has the same number in company 2 and must not appear in any
    // result.
    db.Execute(QStringLiteral(
        "INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, BULSTAT) VALUES ('D1', '1', 'D-1', 'Двойник ЕООД', "
        "' 115632455 '), ('D2', '1', 'D-2', 'Втори двойник ООД', '115632455'), ('D3', '2', 'D-3', 'Чужд ООД', "
        "'115632455')"));
    Guard(QStringLiteral("1"));
    // The card's own Id is left out, so "1" finds D1 and D2, while D1 finds D2 and 1. "NEW"
    // matches no stored card and excludes nothing, and its number has a leading blank that must
    // not matter. An empty number finds nothing. The double blank after D1's number is its own
    // trailing one plus the row separator.
    struct TCase {
        const char *contragent, *bulstat, *expected;
    } cases[] = {
        {"1", "115632455", "D1:Двойник ЕООД: 115632455  D2:Втори двойник ООД:115632455"},
        {"D1", "115632455", "D2:Втори двойник ООД:115632455 1:Тракия Трейд ООД:115632455"},
        {"NEW", " 115632455",
         "D1:Двойник ЕООД: 115632455  D2:Втори двойник ООД:115632455 1:Тракия Трейд ООД:115632455"},
        {"1", "", ""},
        {"2", "103558125", ""},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM fn_CheckContragentBulstat('1', '%1', '%2')")
                           .arg(QString::fromLatin1(c.contragent), QString::fromLatin1(c.bulstat))),
                  QString::fromUtf8(c.expected))
            << c.contragent;
    // Company 2 is refused with an error and not answered with an empty result, since the session
    // was set to company 1.
    EXPECT_TRUE(Failure(QStringLiteral("SELECT * FROM fn_CheckContragentBulstat('2', '7', '175400123')"))
                    .contains(QStringLiteral("Refused")));
}

TEST_F(ContragentRoutines, ThePurposesOfAContragentAreRecordedAndDroppedThroughTheProcedure)
{
    Guard(QStringLiteral("1"));
    // Each group reads purpose, recorded, default: "2:0:1" is purpose 2, not recorded for
    // contragent 4 although it is a default one.
    const QString read = QStringLiteral("SELECT Id, Checked, IsDefault FROM fn_GDPRCollectionReasonByCntr('1', '4')");
    EXPECT_EQ(rows(read), QStringLiteral("1:1:1 2:0:1 3:0:0 4:0:0"));
    // The first list is recorded and the second dropped: 3 and 4 turn to 1, purpose 1 turns to 0,
    // and purpose 2, named in neither, keeps its state. A semicolon after the last number is
    // accepted.
    EXPECT_EQ(call("usp_SetCntrCollectionReason",
                   {Variant("1"), Variant("DEMO"), Variant("4"), Variant("3;4;"), Variant("1;")}),
              QString());
    EXPECT_EQ(rows(read), QStringLiteral("1:0:1 2:0:1 3:1:0 4:1:0"));
    // A new contragent has none recorded; the purposes are the company's.
    EXPECT_EQ(rows(QStringLiteral("SELECT Id, Checked FROM fn_GDPRCollectionReasonByCntr('1', 'NEW')")),
              QStringLiteral("1:0 2:0 3:0 4:0"));

    // The list "1;x;" begins with a valid number, so the reading after the loop also shows that
    // purpose 1 was not recorded before the bad element was met. Contragent 7 is unknown to
    // company 1, while naming company 2 itself is refused.
    struct TCase {
        QList<Variant> args;
        const char *message;
    } refused[] = {
        {{Variant("1"), Variant("DEMO"), Variant("4"), Variant("1;x;"), Variant("")}, "no list of purpose numbers"},
        {{Variant("1"), Variant("DEMO"), Variant("4"), Variant("9;"), Variant("")}, "has no purpose 9"},
        {{Variant("1"), Variant("DEMO"), Variant("7"), Variant("1;"), Variant("")}, "no contragent \"7\""},
        {{Variant("1"), Variant("IVAN"), Variant("4"), Variant("2;"), Variant("")}, "acts as its own user"},
        {{Variant("2"), Variant("DEMO"), Variant("7"), Variant("1;"), Variant("")}, "Refused"},
    };
    for (const TCase &c : refused)
        EXPECT_TRUE(call("usp_SetCntrCollectionReason", c.args).contains(c.message)) << c.message;
    EXPECT_EQ(rows(read), QStringLiteral("1:0:1 2:0:1 3:1:0 4:1:0"));
}

TEST_F(ContragentRoutines, ForgettingClearsTheKindOfDataOfTheNaturalPersonsAndAllOfItMarksThemForgotten)
{
    Guard(QStringLiteral("1"));
    // The ifnull calls turn an erased field into "-", so NULL can be told from an empty text in
    // the comparison.
    const QString person = QStringLiteral("SELECT Name, ifnull(BULSTAT, '-'), ifnull(PhoneNo, '-'), "
                                          "ifnull(E_Mail, '-'), GDPRForgotten, ifnull(GDPRForgotByUser_Id, '-') "
                                          "FROM N_Contragent WHERE Id = '%1'");
    // Gives the contragent a phone number, so that the next call has something to clear.
    db.Execute(QStringLiteral("UPDATE N_Contragent SET PhoneNo = '0888 123 456' WHERE Id = '4'"));
    // The third argument 1 means the one contragent named after it, and kind 3 is the phone. The
    // e-mail stays and the card is not marked as forgotten, since only kind 100 does that here.
    EXPECT_EQ(call("usp_GDPRForgetData", {Variant("1"), Variant("DEMO"), Variant(1), Variant("4"), Variant(3)}),
              QString());
    EXPECT_EQ(rows(person.arg(QStringLiteral("4"))), QStringLiteral("Георги Иванов Петров:-:-:g.petrov@abv.bg:0:-"));
    // Kind 100 covers all the data: the name and the Bulstat get fixed replacements, phone and
    // e-mail become NULL, and the card records the mark and the user who did it. The recorded
    // purposes are deleted as well.
    EXPECT_EQ(call("usp_GDPRForgetData", {Variant("1"), Variant("DEMO"), Variant(1), Variant("4"), Variant(100)}),
              QString());
    EXPECT_EQ(rows(person.arg(QStringLiteral("4"))), QStringLiteral("Забравен клиент:999999999:-:-:1:DEMO"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM N_CntrCollectionReason WHERE Contragent_Id = '4'")),
              QStringLiteral("0"));

    // All natural persons of the company lose their e-mail; the legal entities and the other company keep theirs.
    const QString mails = QStringLiteral("SELECT count(E_Mail) FROM N_Contragent WHERE Comp_Id = '%1' AND CustomerType "
                                         "= %2");
    // Both counts are taken before the call, to be compared after it: the legal entities of
    // company 1 (CustomerType 0) and the natural persons of company 2 (CustomerType 1).
    const QString companies = value(mails.arg(QStringLiteral("1")).arg(0));
    const QString other = value(mails.arg(QStringLiteral("2")).arg(1));
    ASSERT_NE(value(mails.arg(QStringLiteral("1")).arg(1)), QStringLiteral("0"));
    // The settings' forgetting needs their edit right, which the administrators' role holds.
    Guard(QStringLiteral("1"), true);
    // The third argument 0 with an empty contragent means all natural persons of the company; kind
    // 4 is the e-mail. The user has to be the session's own, which is SYSADMIN under the
    // administrator's guard.
    EXPECT_EQ(call("usp_GDPRForgetData", {Variant("1"), Variant("SYSADMIN"), Variant(0), Variant(""), Variant(4)}),
              QString());
    EXPECT_EQ(value(mails.arg(QStringLiteral("1")).arg(1)), QStringLiteral("0"));
    EXPECT_EQ(value(mails.arg(QStringLiteral("1")).arg(0)), companies);
    EXPECT_EQ(value(mails.arg(QStringLiteral("2")).arg(1)), other);
}

TEST_F(ContragentRoutines, AForgettingThatFailsHalfWayErasesNothingAndWrongCallsAreRefused)
{
    // A contragent the database will not change stops the forgetting after others were cleared.
    db.Query(QStringLiteral("CREATE TRIGGER stop_forget BEFORE UPDATE ON N_Contragent WHEN NEW.Id = 'G1-0100' "
                            "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
    Guard(QStringLiteral("1"), true);
    const QString phones =
        QStringLiteral("SELECT count(PhoneNo) FROM N_Contragent WHERE Comp_Id = '1' AND CustomerType = 1");
    const QString before = value(phones);
    // Without any phone at the start, an unchanged count would prove nothing about the rollback.
    ASSERT_NE(before, QStringLiteral("0"));
    EXPECT_TRUE(call("usp_GDPRForgetData", {Variant("1"), Variant("SYSADMIN"), Variant(0), Variant(""), Variant(3)})
                    .contains(QStringLiteral("the disk is full")));
    // The same count as before means that the phones cleared ahead of the failing row came back
    // with it.
    EXPECT_EQ(value(phones), before);
    // Back to the ordinary session, whose user is DEMO: the refusals below depend on its lesser
    // rights and on SYSADMIN now being a foreign name.
    Guard(QStringLiteral("1"));

    struct TCase {
        QList<Variant> args;
        const char *message;
    } refused[] = {
        {{Variant("1"), Variant("DEMO"), Variant(1), Variant("1"), Variant(100)}, "is no natural person"},
        {{Variant("1"), Variant("DEMO"), Variant(1), Variant("nobody"), Variant(100)}, "no contragent"},
        {{Variant("1"), Variant("DEMO"), Variant(2), Variant("4"), Variant(100)}, "neither 0 nor 1"},
        {{Variant("1"), Variant("DEMO"), Variant(1), Variant("4"), Variant(7)}, "no kind of personal data 7"},
        {{Variant("1"), Variant("DEMO"), Variant(0), Variant(""), Variant(3)}, "may not change"},   // 414: SALES reads
        {{Variant("1"), Variant("SYSADMIN"), Variant(1), Variant("4"), Variant(3)}, "acts as its own user"},
    };
    for (const TCase &c : refused) EXPECT_TRUE(call("usp_GDPRForgetData", c.args).contains(c.message)) << c.message;
}

TEST_F(ContragentRoutines, AnEntryIsAppliedAgainstTheEntriesOfTheOppositeSignAndTheBalanceStays)
{
    Guard(QStringLiteral("1"));
    // The sum over the open and closed entries, 1202 + 850.5 - 1000 - 120 = 932.5. Applying
    // entries only moves amounts between them, so it must stay the same after each call.
    const QString balance = QStringLiteral("SELECT sum(Remaining) FROM dv_ContragentEntry WHERE Contragent_Id = "
                                           "'G1-0002'");
    const QString before = value(balance);
    EXPECT_EQ(remaining(QStringLiteral("G1-0002")), QStringLiteral("1:1202:1 1:850.5:1 4:-1000:1 2:-120:1"));
    const qint64 invoice = entryId(QStringLiteral("G1-0002"), 1);   // the next three follow it
    // The Ids below are reckoned from the first invoice (+1 the second invoice, +2 the payment, +3
    // the credit memo), so the test stops here if the demo entries are not numbered in a row.
    ASSERT_EQ(entryId(QStringLiteral("G1-0002"), 4), invoice + 2);
    const qint64 payment = invoice + 2;
    // The array as the list sends it: the entry, the rows of the query (each a row of one value), one empty element.
    const Variant records =
        VarArrayOf({Variant(payment), VarArrayOf({Variant(invoice)}), VarArrayOf({Variant(invoice + 1)}), Variant()});
    // The first element is the entry to apply, the others are taken in their order. The payment of
    // 1000 goes wholly to the first invoice, 1202 - 1000 = 202, which stays open; nothing is left
    // for the second one, and the payment closes.
    EXPECT_EQ(call("srv_ApplyCntrEntries", method("DEMO", {records})), QString());
    EXPECT_EQ(remaining(QStringLiteral("G1-0002")), QStringLiteral("1:202:1 1:850.5:1 4:0:0 2:-120:1"));
    EXPECT_EQ(value(balance), before);
    // An application writes two rows, one for each side, with opposite amounts. Read relative to
    // the invoice, "2:0:1000" is the payment applied to the invoice and "0:2:-1000" the invoice
    // applied to the payment.
    EXPECT_EQ(rows(QStringLiteral("SELECT ContragentEntry_Id - %1, AppliedCntrEntry_Id - %1, Amount FROM "
                                  "G_ContragentEntryDetail WHERE Contragent_Id = 'G1-0002' ORDER BY Id")
                       .arg(invoice)),
              QStringLiteral("2:0:1000 0:2:-1000"));
    ASSERT_EQ(entryId(QStringLiteral("G1-0002"), 2), invoice + 3);
    // The credit memo closes what is left of the first invoice in part, then the second is not needed.
    EXPECT_EQ(
        call("srv_ApplyCntrEntries",
             method("DEMO", {VarArrayOf({Variant(invoice + 3), Variant(invoice), Variant(invoice + 1), Variant()})})),
        QString());
    EXPECT_EQ(remaining(QStringLiteral("G1-0002")), QStringLiteral("1:82:1 1:850.5:1 4:0:0 2:0:0"));
    EXPECT_EQ(value(balance), before);

    // Two invoices have the same sign and cannot meet, and the payment was closed by the first
    // call. The records are not const because the case of the other company is filled in by the
    // loop.
    struct TCase {
        const char *user;
        Variant records;
        const char *message;
    } refused[] = {
        {"DEMO", VarArrayOf({Variant(invoice), Variant(invoice + 1), Variant()}), "nothing left of the sign opposite"},
        {"DEMO", VarArrayOf({Variant(invoice + 2), Variant(invoice), Variant()}), "is closed or annulled"},
        {"DEMO", VarArrayOf({Variant(invoice), Variant(entryId(QStringLiteral("G1-0003"), 4)), Variant()}),
         "another contragent"},
        {"DEMO",
         VarArrayOf({Variant(invoice), Variant(QStringLiteral("x'; DROP TABLE G_ContragentEntry; --")), Variant()}),
         "is no entry number"},
        {"DEMO", Variant(), "company 1 has no entry"},   // an entry of company 2
        // DEMO's session naming another user: refused whatever that user may do.
        {"MARIA", VarArrayOf({Variant(invoice), Variant(invoice + 2), Variant()}), "for user MARIA"},
        {"DEMO", Variant(invoice), "come as an array"},
    };
    // The number of an entry of company 2 is known only at run time, so its case stands in the
    // table with an empty Variant and is recognised in the loop by its message.
    const qint64 otherCompany =
        db.Execute(QStringLiteral("SELECT min(Id) FROM G_ContragentEntry WHERE Comp_Id = '2'")).rows[0][0].ToInt64();
    for (TCase &c : refused) {
        if (QString::fromLatin1(c.message).startsWith(QStringLiteral("company 1 has no entry"))) {
            c.records = VarArrayOf({Variant(otherCompany), Variant()});
            c.message = "company 1 has no entry";
        }
        EXPECT_TRUE(call("srv_ApplyCntrEntries", method(c.user, {c.records})).contains(c.message)) << c.message;
    }
    EXPECT_EQ(remaining(QStringLiteral("G1-0002")), QStringLiteral("1:82:1 1:850.5:1 4:0:0 2:0:0"));
}

TEST_F(ContragentRoutines, LinkedContragentsJoinOneGroupAndAGroupOfOneIsNone)
{
    Guard(QStringLiteral("1"));
    const QString groups = QStringLiteral("SELECT Id || '=' || ifnull(LinkedContragentsGroup, '-') FROM N_Contragent "
                                          "WHERE Id IN ('G1-0030', 'G1-0031', 'G1-0032', 'G1-0011', 'G1-0021') "
                                          "ORDER BY Id");
    // A contragent's Id with the group its card was showing, empty for none. The procedure
    // compares that group with the stored one, so a pair has to carry the current state.
    auto pair = [](const char *id, const char *group) {
        return VarArrayOf({Variant(QString::fromLatin1(id)), Variant(QString::fromLatin1(group))});
    };
    // Two without a group make a new one; a third joins it by the card's group.
    EXPECT_EQ(call("srv_SetLinkedContragentsGroup",
                   method("DEMO", {VarArrayOf({pair("G1-0030", ""), pair("G1-0031", "")}), Variant("")})),
              QString());
    // G1-0030 is now sent with LG-0004, the group the first call gave it; G1-0032 has none yet and
    // takes the group passed as the last argument.
    EXPECT_EQ(call("srv_SetLinkedContragentsGroup",
                   method("DEMO", {VarArrayOf({pair("G1-0030", "LG-0004"), pair("G1-0032", "")}), Variant("LG-0004")})),
              QString());
    EXPECT_EQ(rows(groups),
              QStringLiteral("G1-0011=LG-0002 G1-0021=LG-0003 G1-0030=LG-0004 G1-0031=LG-0004 "
                             "G1-0032=LG-0004"));
    // One alone is no group.
    db.Execute(QStringLiteral("UPDATE N_Contragent SET LinkedContragentsGroup = NULL WHERE Id IN ('G1-0031', "
                              "'G1-0032')"));
    // Only G1-0030 is left in LG-0004 after the update, so the call has to clear its group instead
    // of keeping a group with one member.
    EXPECT_EQ(call("srv_SetLinkedContragentsGroup",
                   method("DEMO", {VarArrayOf({pair("G1-0030", "LG-0004")}), Variant("LG-0004")})),
              QString());
    EXPECT_EQ(value(QStringLiteral("SELECT ifnull(LinkedContragentsGroup, '-') FROM N_Contragent WHERE Id = "
                                   "'G1-0030'")),
              QStringLiteral("-"));

    const QString unchanged = rows(groups);
    // The first two cases mix members of LG-0002 and LG-0003, once with a target group and once
    // without. The third sends G1-0011 as having no group while LG-0002 is stored, which counts as
    // a change by another user. A bare Id in place of a pair and a Null list are refused too.
    struct TCase {
        const char *user;
        Variant data, group;
        const char *message;
    } refused[] = {
        {"DEMO", VarArrayOf({pair("G1-0011", "LG-0002"), pair("G1-0021", "LG-0003")}), Variant("LG-0002"),
         "вече е в друга група"},
        {"DEMO", VarArrayOf({pair("G1-0011", "LG-0002"), pair("G1-0021", "LG-0003")}), Variant(""), "различни групи"},
        {"DEMO", VarArrayOf({pair("G1-0011", ""), pair("G1-0030", "")}), Variant(""), "променена от друг потребител"},
        {"DEMO", VarArrayOf({pair("7", "")}), Variant(""), "no contragent \"7\""},
        {"DEMO", VarArrayOf({Variant("G1-0030")}), Variant(""), "pair"},
        {"DEMO", Variant::Null(), Variant(""), "no contragent to link"},
        {"MARIA", VarArrayOf({pair("G1-0030", ""), pair("G1-0031", "")}), Variant(""), "for user MARIA"},
    };
    for (const TCase &c : refused)
        EXPECT_TRUE(call("srv_SetLinkedContragentsGroup", method(c.user, {c.data, c.group})).contains(c.message))
            << c.message;
    EXPECT_EQ(rows(groups), unchanged);
}

TEST_F(ContragentRoutines, TheDemoIdentifiersPassTheRulesTheyWereMadeBy)
{
    // Counts by company and kind of customer. The distinct Bulstats are counted within each such
    // group, so equal numbers in two different groups would not show. The last sum counts legal
    // entities whose VAT number is "BG" followed by their Bulstat.
    const SqlResult r = db.Execute(
        QStringLiteral("SELECT Comp_Id, CustomerType, count(*), count(DISTINCT BULSTAT), "
                       "sum(CASE WHEN CustomerType = 0 AND VATRegistrationNo = 'BG' || BULSTAT THEN 1 ELSE 0 END) "
                       "FROM N_Contragent WHERE Id LIKE 'G%' GROUP BY Comp_Id, CustomerType ORDER BY 1, 2"));
    QStringList summary;
    for (const QList<Variant> &row : r.rows) {
        QStringList cells;
        for (const Variant &v : row) cells << VarToStr(v);
        summary << cells.join(u':');
    }
    // "1:0:240:240:240" reads: company 1, legal entities, 240 cards, 240 different Bulstats, 240
    // matching VAT numbers. Natural persons end in 0 because the sum passes over them. The four
    // groups make 240 + 60 + 120 + 30 = 450 cards.
    EXPECT_EQ(summary.join(u' '), QStringLiteral("1:0:240:240:240 1:1:60:60:0 2:0:120:120:120 2:1:30:30:0"));
}

}   // namespace ContragentRoutinesTestUnit
