// The method catalogue of docs/protocol.md is rendered from the catalogue the client and the server share
// (ServerMethodsCatalogue.h) and the notes beside it (ServerMethodsNotes.h). This test renders it and compares it
// with the document's section between its two markers. When they differ it fails with the expected text, which it
// also writes to <CORVAN_TEST_TMP>/protocol-method-catalogue.md; with CORVAN_UPDATE_DOCS=1 in the environment it
// writes the section into the document instead.
#include "platform/net/ServerMethodsCatalogue.h"
#include "platform/net/ServerMethodsNotes.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>

// Its own scope: the test files of an executable are compiled together in batches.
namespace MethodCatalogueDocTestUnit {

namespace {

const QString kBegin =
    QStringLiteral("<!-- method catalogue: begin (rendered by MethodCatalogueDocTest; do not edit by hand) -->");
const QString kEnd = QStringLiteral("<!-- method catalogue: end -->");

QString cell(QString text)
{
    return text.replace(u'|', QStringLiteral("\\|")).replace(u'\n', u' ');
}

QString renderCatalogue()
{
    QStringList out;
    out << kBegin << QString();
    out << QStringLiteral(
        "Every method is called as `TrdmCorvan.<Name>`. Parameters are listed in wire order, each with its "
        "position, name, kind (3.2) and direction (in, var, out); the request's `p` and the answer's `p` "
        "hold one value per parameter in that order (4.2). The result column gives the result's kind "
        "(none: the answer has no `r`) and what it says. The shapes of the variant parameters and "
        "results are in 9.1.");
    int group = -1;
    for (int i = 0; i < kServerMethodCount; ++i) {
        const TMethodInfo &m = ServerMethod(i);
        for (int g = 0; g < int(std::size(ServerMethodsNotes::kGroups)); ++g)
            if (QLatin1String(ServerMethodsNotes::kGroups[g].First) == QLatin1String(m.Name) && g != group) {
                group = g;
                out << QString()
                    << QStringLiteral("### 9.%1 %2").arg(g + 2).arg(QLatin1String(ServerMethodsNotes::kGroups[g].Title))
                    << QString() << QStringLiteral("| Method | Parameters | Result | What it does |")
                    << QStringLiteral("|---|---|---|---|");
            }
        const TMethodNote &note = ServerMethodsNotes::kNotes[i];
        QStringList params;
        for (int p = 0; p < m.ParamCount(); ++p)
            params << QStringLiteral("%1 `%2` %3 %4")
                          .arg(p)
                          .arg(QLatin1String(m.Params[p].Name), ParamKindName(m.Params[p].Kind),
                               ParamDirName(m.Params[p].Dir));
        const QString result = m.Result == TParamKind::None ? QStringLiteral("none") : ParamKindName(m.Result);
        out << QStringLiteral("| `%1` | %2 | %3: %4 | %5 |")
                   .arg(QLatin1String(m.Name),
                        params.isEmpty() ? QStringLiteral("(none)") : params.join(QStringLiteral("<br>")), result,
                        cell(QString::fromUtf8(note.Result)), cell(QString::fromUtf8(note.Meaning)));
    }
    out << QString() << kEnd;
    return out.join(u'\n') + u'\n';
}

QString docPath()
{
    return QStringLiteral(CORVAN_SOURCE_DIR "/docs/protocol.md");
}

TEST(MethodCatalogueDoc, EveryMethodHasItsNoteInCatalogueOrderAndNamesOnlyItsOwnParameters)
{
    ASSERT_EQ(int(std::size(ServerMethodsNotes::kNotes)), kServerMethodCount);
    static const QRegularExpression quoted(QStringLiteral("`([A-Za-z_][A-Za-z_0-9]*)`"));
    QSet<QString> methods;
    for (int i = 0; i < kServerMethodCount; ++i) methods.insert(QLatin1String(ServerMethod(i).Name));
    for (int i = 0; i < kServerMethodCount; ++i) {
        const TMethodInfo &m = ServerMethod(i);
        const TMethodNote &note = ServerMethodsNotes::kNotes[i];
        EXPECT_STREQ(note.Name, m.Name) << "row " << i;
        EXPECT_GT(std::strlen(note.Meaning), 0u) << m.Name;
        EXPECT_GT(std::strlen(note.Result), 0u) << m.Name;
        // A name in backquotes is a parameter of this method or another method.
        QSet<QString> names = methods;
        for (int p = 0; p < m.ParamCount(); ++p) names.insert(QLatin1String(m.Params[p].Name));
        for (const char *text : {note.Meaning, note.Result}) {
            auto it = quoted.globalMatch(QString::fromUtf8(text));
            while (it.hasNext()) {
                const QString name = it.next().captured(1);
                EXPECT_TRUE(names.contains(name)) << m.Name << " names `" << name.toStdString() << "`";
            }
        }
    }
    for (const TMethodGroup &g : ServerMethodsNotes::kGroups) EXPECT_GE(ServerMethodIndex(g.First), 0) << g.First;
}

TEST(MethodCatalogueDoc, TheDocumentHoldsTheRenderedCatalogue)
{
    QFile f(docPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << docPath().toStdString();
    const QString doc = QString::fromUtf8(f.readAll());
    f.close();
    const QString expected = renderCatalogue();
    const qsizetype begin = doc.indexOf(kBegin);
    const qsizetype end = doc.indexOf(kEnd);
    ASSERT_GE(begin, 0) << "docs/protocol.md has no line " << kBegin.toStdString();
    ASSERT_GT(end, begin) << "docs/protocol.md has no line " << kEnd.toStdString() << " after the first marker";
    const qsizetype afterEnd = end + kEnd.size() + (doc.mid(end + kEnd.size(), 1) == QLatin1String("\n") ? 1 : 0);
    const QString actual = doc.mid(begin, afterEnd - begin);
    if (actual == expected) return;
    if (qEnvironmentVariableIntValue("CORVAN_UPDATE_DOCS") == 1) {
        QFile w(docPath());
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write((doc.left(begin) + expected + doc.mid(afterEnd)).toUtf8());
        return;
    }
    const QString tmp = qEnvironmentVariable("CORVAN_TEST_TMP", QDir::tempPath());
    QFile out(tmp + QStringLiteral("/protocol-method-catalogue.md"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(expected.toUtf8());
    ADD_FAILURE() << "docs/protocol.md's method catalogue differs from the catalogue; run this test with "
                     "CORVAN_UPDATE_DOCS=1 to refresh it (also written to "
                  << out.fileName().toStdString() << "). Expected:\n"
                  << expected.toStdString();
}

}   // namespace
}
