// Every message key the code fetches ("err_", "que_", "msg_", "inf_", "str_" as a whole string in the sources of
// the client and of the server's routines) has its Bulgarian text: a row of the message table of the demo database
// the server makes, or a built-in text. A key without one shows an empty box, or the key itself.
#include "ShellFixture.h"

#include "base/connection/BuiltInTexts.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>

// Its own scope: the test files of an executable are compiled together in batches.
namespace MessageTextsTestUnit {

namespace {

// The keys of the sources under the tree (tests, benchmarks and the build left out), each with a file that
// fetches it. The keys of the login's other languages ("..._ENG") are texts of the login's language file.
QMap<QString, QString> keysOfTheCode(const QString &root)
{
    static const QRegularExpression key(QStringLiteral("\"((?:err|que|msg|inf|str)_[A-Za-z0-9_]+)\""));
    static const QRegularExpression otherLanguage(QStringLiteral("_(ENG|DEU|FRA|RUS|ROM)$"));
    QMap<QString, QString> keys;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(root.size() + 1);
        if (rel.startsWith(QLatin1String("build")) || rel.startsWith(QLatin1String("bench/")) ||
            rel.contains(QLatin1String("/tests/")) || rel.startsWith(QLatin1String("checks/")) ||
            rel.startsWith(QLatin1String(".")))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = key.globalMatch(text); m.hasNext();) {
            const QString k = m.next().captured(1);
            if (!otherLanguage.match(k).hasMatch() && !keys.contains(k)) keys.insert(k, rel);
        }
    }
    return keys;
}

}   // namespace

TEST_F(ShellTest, EveryMessageKeyTheCodeFetchesHasItsBulgarianText)
{
    login("SYSADMIN", "admin");
    makeMain();   // the main window's set-up reads the session's texts
    const QMap<QString, QString> keys = keysOfTheCode(QStringLiteral(CORVAN_SOURCE_DIR));
    ASSERT_GT(keys.size(), 300) << "the sources were not found under " << CORVAN_SOURCE_DIR;
    // The table's texts are read as the session reads them.
    ASSERT_FALSE(DM->GetMessageText(QStringLiteral("err_NotCashier"), QString()).isEmpty());
    QStringList missing;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QString text = DM->GetMessageText(it.key(), QString());
        if (text.trimmed().isEmpty() && BuiltInText(it.key()).trimmed().isEmpty())
            missing << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    }
    EXPECT_TRUE(missing.isEmpty()) << "keys without a text: " << missing.join(QStringLiteral(", ")).toStdString();
}

}   // namespace MessageTextsTestUnit
