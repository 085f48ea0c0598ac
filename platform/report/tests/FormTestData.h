// Helpers of the print-form tests: small datasets, the texts of report pages and decoding barcode images.
#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportDefinition.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <vector>

struct FieldSpec {
    QString Name;
    TFieldType Type;
    int Size = 0;
};

// A dataset with the given fields; Fill is called once per row index and writes the row's values.
inline std::unique_ptr<TClientDataSet> MakeFormDataSet(const QString &name, const std::vector<FieldSpec> &fields,
                                                       int rows, const std::function<void(TDataSet &, int)> &fill)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetName(name);
    for (const FieldSpec &f : fields) ds->AddFieldDef(f.Name, f.Type, f.Size);
    ds->CreateDataSet();
    for (int i = 0; i < rows; ++i) {
        ds->Append();
        fill(*ds, i);
        ds->Post();
    }
    ds->MergeChangeLog();
    ds->First();
    return ds;
}

// The texts of a page's text items, top to bottom as placed.
inline QStringList PageTexts(const TReportPage &page)
{
    QStringList l;
    for (const TPageItem &it : page.Items)
        if (it.Kind == TPageItemKind::Text) l << it.Text;
    return l;
}

// Decodes every code in a PNG with zbarimg; the decoded texts, one a line.
inline QStringList DecodeBarcodes(const QByteArray &png, const QString &tag)
{
    const QString path = TestScratchFolder(QStringLiteral("report_barcodes")) + tag + QStringLiteral(".png");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {QStringLiteral("<cannot write %1>").arg(path)};
    f.write(png);
    f.close();
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    if (!p.waitForFinished(60000)) return {QStringLiteral("<zbarimg did not finish>")};
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return out;
}
