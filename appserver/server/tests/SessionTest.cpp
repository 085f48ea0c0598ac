// Login, the methods that answer before it, the catalogue's signatures and what the server never hands out.
#include "testkit/AppServerFixture.h"

#include "platform/net/CallbackChannel.h"
#include "platform/net/DBXCommand.h"
#include "platform/net/NetErrors.h"
#include "platform/net/Protocol.h"
#include "platform/net/ServerMethodsCatalogue.h"

#include <QtCore/QCborArray>
#include <mutex>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SessionTestUnit {

// Runs a client against a test server and checks what each session may do before login, after
// login and as SYSADMIN. Client() gives a connection that is not logged in and LoggedIn() one that
// is, as DEMO unless told otherwise. Calls then go through the proxy S(), or as raw messages
// through Conn. Refusals come in two forms: a negative or zero result from the method, or an
// EServerError thrown when the server will not run the call. Order matters inside a test, since
// later steps use the sessions, passwords and database choice left by earlier ones.
TEST_F(AppServerTest, PublishesEveryCatalogueMethodWithItsSignature)
{
    auto c = Client();
    // The client never logs in, so the server has to describe its methods to a session without a
    // user. On a mismatch the reason in why is printed beside the method name, and the loop goes
    // on to the next entry.
    for (int i = 0; i < kServerMethodCount; ++i) {
        const TMethodInfo &m = ServerMethod(i);
        QCborMap req = MakeMessage(Msg::KPrepare, 0);
        req.insert(Msg::Method, QStringLiteral("TrdmCorvan.") + QLatin1String(m.Name));
        const QCborMap answer = c->Conn.DBXConnection()->Request(req);
        QString why;
        EXPECT_TRUE(SignatureMatches(m, answer.value(Msg::Signature), &why)) << m.Name << ": " << why.toStdString();
    }
    // The counterpart of the loop: a name outside the catalogue must end in an exception, not in
    // an answer with an empty signature.
    QCborMap req = MakeMessage(Msg::KPrepare, 0);
    req.insert(Msg::Method, QStringLiteral("TrdmCorvan.NoSuchMethod"));
    EXPECT_THROW(c->Conn.DBXConnection()->Request(req), EServerError);
}

// One row of the login table. The password is the typed text, because the fixture's LogIn takes
// that and not the digest the server method wants.
struct LoginCase {
    const char *user, *password, *bg, *company, *language;
    int expected;
};

TEST_F(AppServerTest, LogInAnswersTheResultCodesOfItsCallers)
{
    // Result codes covered here: 0 for success, -1 for a wrong password and for an unknown user
    // alike, -5 for an inactive user, -4 for a business group or language that does not fit. The
    // rows that expect -4 or -5 carry the user's own password, so a -1 there would mean the
    // credentials were rejected first.
    const LoginCase cases[] = {
        {"DEMO", "demo", "1", "1", "BUL", 0},
        {"demo", "demo", "3", "1", "ENG", 0},       // user ids without regard to case
        {"SYSADMIN", "admin", "", "1", "BUL", 0},   // SYSADMIN may log in without a business group
        {"DEMO", "wrong", "1", "1", "BUL", -1},
        {"NOBODY", "demo", "1", "1", "BUL", -1},
        {"DEMO", "demo", "1", "2", "BUL", 0},
        {"NIKOLAY", "demo", "2", "2", "BUL", -5},      // inactive
        {"MARIA", "maria2024", "1", "1", "BUL", -4},   // not a user of business group 1
        {"IVAN", "ivan2024", "", "1", "BUL", -4},      // no business group
        {"DEMO", "demo", "1", "1", "XXX", -4},         // unknown language
    };
    // A new client for each row keeps one login from influencing the next. It is released at the
    // end of the turn, which matters because three rows log DEMO in and DEMO's sessions are
    // limited.
    for (const LoginCase &lc : cases) {
        auto c = Client();
        EXPECT_EQ(c->LogIn(QString::fromUtf8(lc.user), QString::fromUtf8(lc.password), QString::fromUtf8(lc.bg),
                           QString::fromUtf8(lc.company), QString::fromUtf8(lc.language)),
                  lc.expected)
            << lc.user << "/" << lc.password << " bg " << lc.bg << " company " << lc.company;
    }
}

TEST_F(AppServerTest, LogInTakesOnlyTheDigestAndLimitsTheSessions)
{
    auto c = Client();
    QString rights;
    Variant extra, conf;
    // The password as typed (the automatic login's second try) is not the stored digest.
    EXPECT_EQ(c->S().LogIn(QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("1"), QStringLiteral("1"),
                           QStringLiteral("BUL"), rights, extra, conf),
              -1);
    // The digest in upper-case hex must be accepted. This login also keeps c as the first of
    // DEMO's sessions for the count further down.
    EXPECT_EQ(c->S().LogIn(QStringLiteral("DEMO"), MD5HexUtf8(QStringLiteral("demo")).toUpper(), QStringLiteral("1"),
                           QStringLiteral("1"), QStringLiteral("BUL"), rights, extra, conf),
              0);
    EXPECT_EQ(rights, QStringLiteral("SALES"));
    // ASSERT stops the test here, since the lines below index into the array and make no sense on
    // another kind of value.
    ASSERT_TRUE(conf.IsArray());
    EXPECT_EQ(conf.Elements().size(), 2);   // no client version announced: no update elements
    EXPECT_EQ(conf.Elements()[0].ToInt(), 60);

    // SessionCount of DEMO is 3: the fourth session is refused with -6.
    auto b = LoggedIn(), d = LoggedIn();
    // c, b and d already hold DEMO's three sessions, so e can connect but not log in.
    auto e = Client();
    EXPECT_EQ(e->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), -6);
    b.reset();
    // The server may notice the dropped connection later than reset() returns. With b gone, c, d
    // and the still refused e remain, which makes three; trying again before that could still give
    // -6.
    ASSERT_TRUE(WaitForSessions(3));
    // The same client succeeds now, so a refusal for the session limit does not spoil its
    // connection.
    EXPECT_EQ(e->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), 0);
}

TEST_F(AppServerTest, BeforeLoginOnlyTheLoginMethodsAnswer)
{
    auto c = Client();
    Variant list;
    EXPECT_EQ(c->S().GetCompaniesList(list), 0);
    ASSERT_TRUE(list.IsArray());
    EXPECT_EQ(list.Elements().size(), 2);
    EXPECT_EQ(VarToStr(list.Elements()[0].Elements()[1]), QStringLiteral("Демо Трейд ООД"));
    EXPECT_EQ(c->S().GetBGroupsList(QStringLiteral("1"), list), 0);
    EXPECT_EQ(list.Elements().size(), 3);
    // The arguments are business group, then company, the same order as in LogIn. MARIA appears
    // here for group 2, though her login with group 1 is refused with -4.
    EXPECT_EQ(c->S().GetUsersList(QStringLiteral("2"), QStringLiteral("1"), list), 0);
    QStringList users;
    for (const Variant &r : list.Elements()) users << VarToStr(r.Elements()[0]);
    // Comparing whole lists fixes the order of the rows as well as their content.
    EXPECT_EQ(users, (QStringList{QStringLiteral("DEMO"), QStringLiteral("MARIA"), QStringLiteral("SYSADMIN")}));
    EXPECT_EQ(c->S().GetLanguagesList(list), 0);
    EXPECT_EQ(VarToStr(list.Elements()[1].Elements()[0]), QStringLiteral("ENG"));
    EXPECT_TRUE(c->S().CheckConnection());
    EXPECT_FALSE(c->S().GetSessionId().isEmpty());

    // The texts of the login dialog are readable; nothing else is.
    Variant text;
    // A filter is an array of conditions, here just one, and each condition is itself an array
    // that starts with field, operator and value.
    const Variant filter =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("S_Constants.Id")), Variant(QStringLiteral("=")),
                                Variant(QStringLiteral("err_Login_Invalid")), Variant(QString())})});
    EXPECT_EQ(c->S().RequestValue(0, QStringLiteral("S_Constants"), QStringLiteral("Caption_ENG"), filter, text, false),
              1);
    EXPECT_EQ(VarToStr(text), QStringLiteral("Invalid user name or password"));
    EXPECT_THROW(c->S().RequestValue(0, QStringLiteral("N_Users"), QStringLiteral("Id"), Variant::Null(), text, false),
                 EServerError);
    // With -1 the second argument is SQL text instead of a table name. Even S_Constants, readable
    // by name just above, is refused this way before login.
    EXPECT_THROW(c->S().RequestValue(-1, QStringLiteral("SELECT Caption FROM S_Constants"), QString(), Variant::Null(),
                                     text, false),
                 EServerError);
    QString name;
    EXPECT_THROW(c->S().CreateDynamicProvider(name, true), EServerError);
    EXPECT_THROW(c->S().ExecuteSQLScript(QStringLiteral("DELETE FROM S_Constants")), EServerError);
    QString serie;
    EXPECT_THROW(c->S().GetNextSerieNo(QStringLiteral("INV"), QStringLiteral("1"), serie), EServerError);
    // A refused login leaves the session logged out.
    EXPECT_EQ(c->LogIn(QStringLiteral("DEMO"), QStringLiteral("bad")), -1);
    // The script that was refused before the failed login is tried again, to show that the attempt
    // opened nothing.
    EXPECT_THROW(c->S().ExecuteSQLScript(QStringLiteral("DELETE FROM S_Constants")), EServerError);
}

TEST_F(AppServerTest, NoMethodHandsOutPasswordDigests)
{
    // SYSADMIN is used on purpose: the digest must stay hidden even from the user with the widest
    // rights in these tests.
    auto c = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    EXPECT_TRUE(c->Value(QStringLiteral("SELECT LoginPass FROM N_Users WHERE Id = 'DEMO'")).IsNull());
    // A wildcard through an alias still returns a row as an array; hiding the column must not make
    // such queries fail.
    EXPECT_TRUE(c->Value(QStringLiteral("SELECT TOP 1 u.* FROM N_Users u")).IsArray());
    Variant row;
    // Here the column is picked by name out of a SELECT *, so the SQL text never mentions it.
    c->S().RequestValue(-1, QStringLiteral("SELECT * FROM N_Users WHERE Id = 'DEMO' AND Comp_Id = '1'"),
                        QStringLiteral("LoginPass"), Variant::Null(), row, false);
    EXPECT_TRUE(row.IsNull());
    // Copied elsewhere by a script, it is still nothing.
    EXPECT_EQ(
        c->S().ExecuteSQLScript(QStringLiteral("UPDATE S_ServerOptions SET Value = (SELECT LoginPass FROM N_Users "
                                               "WHERE Id = 'DEMO' AND Comp_Id = '1') WHERE Name = 'ServerName'")),
        0);
    // The script above reports success, yet the value it stored is null, so the subquery saw no
    // digest either.
    EXPECT_TRUE(c->Value(QStringLiteral("SELECT Value FROM S_ServerOptions WHERE Name = 'ServerName'")).IsNull());
    // Nor does a comparison reveal it.
    EXPECT_EQ(c->Value(QStringLiteral("SELECT COUNT(*) FROM N_Users WHERE LoginPass LIKE 'f%'")).ToInt(), 0);
    // The connection string names the database but carries no password entry, in whatever case it
    // might be written.
    const QString conn = c->S().GetConnectionString();
    EXPECT_FALSE(conn.contains(QLatin1String("Password"), Qt::CaseInsensitive));
    EXPECT_TRUE(conn.contains(QLatin1String("Initial Catalog=demo")));
    // A changed password (digest) works for the next login; the old one no longer does.
    EXPECT_EQ(c->S().ChangePassword(MD5HexUtf8(QStringLiteral("new-secret")), QStringLiteral("DEMO"),
                                    MD5HexUtf8(QStringLiteral("demo"))),
              0);
    // The current digest is right this time, so the refusal is due to the new value, which is not
    // a digest.
    EXPECT_EQ(c->S().ChangePassword(QStringLiteral("plain text"), QStringLiteral("DEMO"),
                                    MD5HexUtf8(QStringLiteral("new-secret"))),
              -1);
    auto d = Client();
    EXPECT_EQ(d->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo")), -1);
    // Success here also shows that the refused change to plain text left the stored password
    // alone.
    EXPECT_EQ(d->LogIn(QStringLiteral("DEMO"), QStringLiteral("new-secret")), 0);
    // DEMO may not change SYSADMIN's password.
    EXPECT_EQ(d->S().ChangePassword(MD5HexUtf8(QStringLiteral("x")), QStringLiteral("SYSADMIN"),
                                    MD5HexUtf8(QStringLiteral("admin"))),
              -1);
}

TEST_F(AppServerTest, SetDBCustomConnectionAcceptsOnlyKnownDatabases)
{
    auto c = Client();
    // Success is 0 and refusal -1, and the choice shows up in GetConnectionString. This needs no
    // login.
    EXPECT_EQ(c->S().SetDBCustomConnection(
                  QStringLiteral("Data Source=srv;Initial Catalog=second;User Id=sa;Password=x;"), 1),
              0);
    EXPECT_TRUE(c->S().GetConnectionString().contains(QLatin1String("Initial Catalog=second")));
    EXPECT_EQ(c->S().SetDBCustomConnection(QStringLiteral("Data Source=srv;Initial Catalog=/etc/passwd;"), 1), -1);
    EXPECT_EQ(c->S().SetDBCustomConnection(QStringLiteral("Data Source=srv;Initial Catalog=other;"), 1), -1);
    // This method answers the other way round: 1 for a database that can be used, 0 for one that
    // cannot.
    EXPECT_EQ(c->S().TestClientDBConnection(QStringLiteral("Initial Catalog=demo;"), 1), 1);
    EXPECT_EQ(c->S().TestClientDBConnection(QStringLiteral("Initial Catalog=nope;"), 1), 0);
    EXPECT_EQ(c->S().SetDBCustomConnection(QString(), 0), 0);
    EXPECT_TRUE(c->S().GetConnectionString().contains(QLatin1String("Initial Catalog=demo")));
    // Files are never attached from SQL.
    EXPECT_EQ(c->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    // Run as SYSADMIN, who may execute scripts, so the failure comes from the statement itself and
    // not from missing rights.
    EXPECT_NE(c->S().ExecuteSQLScript(QStringLiteral("ATTACH DATABASE '/tmp/x.db' AS x")), 0);
}

TEST_F(AppServerTest, RegistersTheClientAndPushesMessagesOverItsCallbackChannel)
{
    auto c = LoggedIn();
    QString sessionId, error;
    EXPECT_EQ(c->S().RegisterClient(sessionId, QStringLiteral("CLIENT-1"), QStringLiteral("1.0.0.0"), error), 0);
    EXPECT_EQ(sessionId, c->S().GetSessionId());

    // Execute can run while the test thread is reading, so both sides take mu before touching got.
    struct Recorder : TChannelCallback {
        std::mutex mu;
        QList<QCborValue> got;
        QCborValue Execute(const QCborValue &arg) override
        {
            std::lock_guard lock(mu);
            got.append(arg);
            return QCborValue(true);
        }
    };
    auto recorder = std::make_shared<Recorder>();
    TCallbackChannelManager channel;
    channel.DSPort = Server->Port();
    // The same name is given to RegisterClient above and used as the target of the push below; a
    // push to OTHER returns false.
    channel.ManagerId = QStringLiteral("CLIENT-1");
    channel.RegisterCallback(sessionId, recorder, c->Conn.DBXConnection()->CallbackSecret());
    EXPECT_THROW(channel.RegisterCallback(QStringLiteral("NO-SUCH-SESSION"), recorder), EServerError);

    // Listing sessions and pushing to another client are SYSADMIN's only: a session id registers a channel.
    Variant clients;
    // DEMO is refused even though the session and client named in the push are its own.
    EXPECT_THROW(c->S().GetConnectedClientsDetails(clients), EServerError);
    EXPECT_THROW(c->S().SendMessageToSomeClient(sessionId, QStringLiteral("CLIENT-1"), QStringLiteral("$Close"), 0),
                 EServerError);

    auto admin = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    admin->S().GetConnectedClientsDetails(clients);
    EXPECT_GE(clients.Count(), 2);
    EXPECT_TRUE(
        admin->S().SendMessageToSomeClient(sessionId, QStringLiteral("CLIENT-1"), QStringLiteral("Здравейте"), 1));
    EXPECT_FALSE(admin->S().SendMessageToSomeClient(sessionId, QStringLiteral("OTHER"), QStringLiteral("x"), 1));
    // Delivery is asynchronous, so the test polls for up to 300 times 10 ms, about three seconds.
    // The inner block releases the mutex before sleeping; otherwise Execute could not store the
    // message.
    for (int i = 0; i < 300; ++i) {
        {
            std::lock_guard lock(recorder->mu);
            if (!recorder->got.isEmpty()) break;
        }
        QThread::msleep(10);
    }
    std::lock_guard lock(recorder->mu);
    // Exactly one message: neither DEMO's refused push nor the one to OTHER may arrive here.
    ASSERT_EQ(recorder->got.size(), 1);
    const QCborMap m = recorder->got.first().toMap();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m.begin().value().toString(), QStringLiteral("Здравейте"));   // the text first, then the level
    // The level was sent as the number 1 but arrives as text; toString() on a CBOR integer would
    // give an empty string.
    EXPECT_EQ((m.begin() + 1).value().toString(), QStringLiteral("1"));
}
}
