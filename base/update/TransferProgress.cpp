/*
 * Fills a format's placeholders in order to build the progress text, and shows it beside a bar
 * that counts in bytes.
 */
#include "base/update/TransferProgress.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

QString FillPercentS(QString Format, const QStringList &Values)
{
    qsizetype From = 0;
    for (const QString &V : Values) {
        const qsizetype At = Format.indexOf(QLatin1String("%s"), From);
        if (At < 0) break;
        Format.replace(At, 2, V);
        // Searching on after the inserted text keeps a "%s" in a value from taking the next one:
        // "%s: %s" with "a%s" and "b" gives "a%s: b".
        From = At + V.size();
    }
    return Format;
}

QString MegabytesText(qint64 Bytes)
{
    return FormatFloat(QStringLiteral("#,##0.00"), double(Bytes) / 1024.0 / 1024.0);
}

QString TransferProgressText(const QString &Format, const QString &FileName, qint64 Done, qint64 Whole)
{
    return FillPercentS(Format, {FileName, MegabytesText(Done), MegabytesText(Whole)});
}

void ShowTransferProgress(TProgressBar *Bar, TLabel *Label, const QString &Format, const QString &FileName, qint64 Done,
                          qint64 Whole)
{
    // std::clamp needs an upper limit not below the lower one, so a negative maximum must not
    // reach it.
    if (Bar->Max() <= 0) return;
    Bar->SetPosition(int(std::clamp<qint64>(Done, 0, Bar->Max())));
    Label->SetCaption(TransferProgressText(Format, FileName, Done, Whole));
}
