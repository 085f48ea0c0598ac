/*
 * Translates values of the classic form model, such as dates, colours, fonts, keys, file filters
 * and message buttons, to what Qt expects, and dates and colours also back. The functions are
 * mostly independent mappings without state. Fonts are the exception: ToQFont asks
 * SubstituteFontFamily for a family that exists, and that relies on a cached check of the font
 * database. System colours and fonts come from the running application, so those calls need a
 * QGuiApplication.
 */
#include "platform/qt/QtConvert.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QtCore/QHash>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeySequence>
#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

#include <cmath>

namespace qtconv {

namespace {

// Day 0 of the classic date value. UTC has no daylight saving changes, so adding days and
// milliseconds never skips or repeats an hour.
const QDateTime &epoch()
{
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return e;
}

}   // namespace

// The whole part counts days and the fraction is the time of day: 2.25 becomes 1 January 1900,
// 06:00. Rounding to milliseconds removes the noise of the double, and a fraction that rounds up
// to a full day simply carries into the next date.
QDateTime ToQDateTime(TDateTime v)
{
    const double days = std::floor(v.Value);
    const double ms = std::round((v.Value - days) * 86400000.0);
    return epoch().addDays(qint64(days)).addMSecs(qint64(ms));
}

TDateTime FromQDateTime(const QDateTime &d)
{
    // Takes the date and clock time as shown and labels them UTC without converting, so the local
    // time survives unchanged. Noon on 31 December 1899 is 129600000 ms from day 0, which gives 1
    // day and a half: 1.5.
    const qint64 ms = epoch().msecsTo(QDateTime(d.date(), d.time(), Qt::UTC));
    const double days = std::floor(ms / 86400000.0);
    return TDateTime(days + (ms - days * 86400000.0) / 86400000.0);
}

// The classic format uses m for both months and minutes, while Qt wants M and m. The choice looks
// at the last three characters already written: in "dd.mm.yyyy hh:mm" the first pair follows "dd."
// and becomes MM, the second follows "hh:" and stays mm. An n is always minutes.
QString ToQtDateFormat(const QString &classic)
{
    QString out;
    for (int i = 0; i < classic.size(); ++i) {
        const QChar ch = classic[i];
        if (ch == u'm' || ch == u'M') {
            // Minutes right after an hour mark, months otherwise.
            const QString before = out.right(3);
            out += before.contains(u'h') || before.contains(u'H') ? u'm' : u'M';
        } else if (ch == u'n' || ch == u'N') {
            out += u'm';
        } else {
            out += ch;
        }
    }
    return out;
}

QColor ToQColor(TColor c)
{
    // An invalid QColor stands for "no colour of its own"; callers have to test for it before
    // painting.
    if (c == clNone || c == clDefault) return QColor();
    // Anything in the top byte marks a system colour, whose low byte is an index and not a red
    // value. It is looked up in the current palette at each call, so the result follows the
    // desktop theme.
    if (uint32_t(c) & 0xFF000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (int(uint32_t(c) & 0xFFu)) {
        case 5:
            return pal.color(QPalette::Base);   // window
        case 8:
            return pal.color(QPalette::Text);   // window text
        case 13:
            return pal.color(QPalette::Highlight);
        case 14:
            return pal.color(QPalette::HighlightedText);
        case 0:   // scroll bar
        case 15:
            return pal.color(QPalette::Button);   // button face
        case 17:
            return pal.color(QPalette::Disabled, QPalette::Text);
        case 18:
            return pal.color(QPalette::ButtonText);
        case 24:
            return pal.color(QPalette::ToolTipBase);
        case 2:
            return pal.color(QPalette::Highlight);   // active caption
        case 4:
        case 30:
            return pal.color(QPalette::Window);   // menu, menu bar
        default:
            return pal.color(QPalette::Window);
        }
    }
    // Red is in the lowest byte, the reverse of the usual RRGGBB: 0x0000FF is red and 0xFF0000 is
    // blue.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void KeepSelectionColours(QWidget *view)
{
    if (!view) return;
    QPalette pal = view->palette();
    // Copies the active brushes over the inactive ones, so the selection keeps its colours when
    // the view's window is not the active one.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setBrush(QPalette::Inactive, role, pal.brush(QPalette::Active, role));
    view->setPalette(pal);
}

// Packs the bytes in the order ToQColor reads them. Alpha is dropped, and a system colour comes
// back as the plain colour it resolved to.
TColor FromQColor(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

namespace {

// The Windows fonts the forms are designed with, and the desktop font each stands for when it is missing.
struct TFontSubstitution {
    const char *family;
    QFontDatabase::SystemFont desktop;
    const char *installed;   // the project's font, when the desktop's is not a real family
};
const TFontSubstitution fontSubstitutions[] = {
    {"Segoe UI", QFontDatabase::GeneralFont, "DejaVu Sans"},
    {"Tahoma", QFontDatabase::GeneralFont, "DejaVu Sans"},
    {"MS Sans Serif", QFontDatabase::GeneralFont, "DejaVu Sans"},
    {"MS Shell Dlg 2", QFontDatabase::GeneralFont, "DejaVu Sans"},
    {"Microsoft Sans Serif", QFontDatabase::GeneralFont, "DejaVu Sans"},
    {"Arial", QFontDatabase::GeneralFont, "DejaVu Sans"},
    {"Verdana", QFontDatabase::GeneralFont, "DejaVu Sans"},
    {"Calibri", QFontDatabase::GeneralFont, "DejaVu Sans"},
    {"Courier New", QFontDatabase::FixedFont, "DejaVu Sans Mono"},
    {"Consolas", QFontDatabase::FixedFont, "DejaVu Sans Mono"},
    {"Lucida Console", QFontDatabase::FixedFont, "DejaVu Sans Mono"},
};

// The family is one the font database lists itself. QFontDatabase::hasFamily also answers true for a name the
// system's font configuration maps to another family (under X a missing "Courier New" can be matched to the
// default proportional font), so it cannot tell a real family.
bool isInstalledFamily(const QString &family)
{
    // Each name is looked up once per run, under its lower-case form. A font installed after its
    // name was asked for goes unnoticed, and the table has no lock, so calls belong on one thread.
    static QHash<QString, bool> known;
    const QString key = family.toLower();
    auto it = known.constFind(key);
    if (it != known.constEnd()) return *it;
    const bool installed =
        QFontDatabase::hasFamily(family) && QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    known.insert(key, installed);
    return installed;
}

// The result points into the constant table and stays valid; null means the family has no entry.
const TFontSubstitution *substitutionOf(const QString &family)
{
    for (const TFontSubstitution &s : fontSubstitutions)
        if (family.compare(QLatin1String(s.family), Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

}   // namespace

// Tries the family itself, then the desktop's font of the same kind, then the project's font. If
// none is installed the name is returned unchanged and Qt does its own matching.
QString SubstituteFontFamily(const QString &family)
{
    if (family.isEmpty() || isInstalledFamily(family)) return family;
    for (const TFontSubstitution &s : fontSubstitutions) {
        if (family.compare(QLatin1String(s.family), Qt::CaseInsensitive) != 0) continue;
        const QString desktop = QFontDatabase::systemFont(s.desktop).family();
        // A desktop may report an alias such as "Monospace" as its font, which is not a listed
        // family; the project's font is tried then.
        if (!desktop.isEmpty() && isInstalledFamily(desktop)) return desktop;
        const QString installed = QString::fromLatin1(s.installed);
        return isInstalledFamily(installed) ? installed : family;
    }
    return family;
}

QFont ToQFont(TFont *font, const QFont &base)
{
    QFont f = base;
    // Without a design font the base is used as it is.
    if (!font) return f;
    // A fixed-pitch design font stays fixed-pitch whatever family stands in for it.
    const TFontSubstitution *designed = substitutionOf(font->Name());
    // Decided by the designed name, before substitution, because the family that replaces it may
    // not be in the table.
    if (designed && designed->desktop == QFontDatabase::FixedFont) {
        f.setFamilies({SubstituteFontFamily(font->Name()), QStringLiteral("DejaVu Sans Mono"),
                       QStringLiteral("Liberation Mono")});
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
    } else {
        f.setFamilies(
            {SubstituteFontFamily(font->Name()), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    }
    // A size of 0 or below keeps the base's size; the style flags below, in contrast, override the
    // base's.
    if (font->Size() > 0) f.setPointSize(font->Size());
    f.setBold(font->Style() & fsBold);
    f.setItalic(font->Style() & fsItalic);
    f.setUnderline(font->Style() & fsUnderline);
    f.setStrikeOut(font->Style() & fsStrikeOut);
    return f;
}

Qt::CursorShape ToCursorShape(TCursor c)
{
    switch (c) {
    case crHourGlass:
        return Qt::WaitCursor;
    case crSQLWait:
        return Qt::BusyCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
        return Qt::ForbiddenCursor;
    default:
        return Qt::ArrowCursor;
    }
}

Word ToVirtualKey(int k)
{
    // Virtual key codes of letters and digits are their ASCII codes, so the offset is enough:
    // Key_C is 'A' + 2, or 67.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return Word('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return Word('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return Word(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, and the Shift has to come
    // from ToShiftState.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        // 0 tells the caller that the key has no equivalent here.
        return 0;
    }
}

TShiftState ToShiftState(Qt::KeyboardModifiers m)
{
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (m & Qt::AltModifier) s |= ssAlt;
    return s;
}

QString ShortCutToQt(TShortCut sc)
{
    if (!sc) return QString();
    QString t = ShortCutToText(sc);
    // Qt spells the key in full, so "Ctrl+Del" becomes "Ctrl+Delete".
    t.replace(QStringLiteral("Del"), QStringLiteral("Delete"));
    return t;
}

// Qt wants the patterns in brackets after the description, separated by spaces: a "Text" entry
// with "*.txt;*.log" becomes "Text (*.txt *.log)".
QStringList ToNameFilters(const QString &classicFilter)
{
    QStringList out;
    for (const auto &pair : ParseDialogFilter(classicFilter)) {
        QStringList pats = pair.second.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : pats) p = p.trimmed();
        const QString joined = pats.join(QLatin1Char(' '));
        QString desc = pair.first.trimmed();
        const QString tail = QLatin1Char('(') + joined + QLatin1Char(')');
        // A description that already ends with the same list, like "Text (*.txt)", is not given a
        // second one.
        if (!desc.endsWith(tail)) desc += QLatin1String(" (") + joined + QLatin1Char(')');
        out.append(desc);
    }
    return out;
}

QString MessageCaption(TMsgDlgType type, const QString &appTitle)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Внимание");
    case mtError:
        return QStringLiteral("Грешка");
    case mtInformation:
        return QStringLiteral("Информация");
    case mtConfirmation:
        return QStringLiteral("Потвърждение");
    // Other types have no caption of their own and show the application's title.
    default:
        return appTitle;
    }
}

// The ampersand marks the letter Qt uses as the Alt shortcut.
QString ButtonCaption(TMsgDlgBtn b)
{
    switch (b) {
    case mbYes:
        return QStringLiteral("&Да");
    case mbNo:
        return QStringLiteral("&Не");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Отказ");
    case mbAbort:
        return QStringLiteral("&Прекъсни");
    case mbRetry:
        return QStringLiteral("П&овтори");
    case mbIgnore:
        return QStringLiteral("Пр&опусни");
    case mbAll:
        return QStringLiteral("&Всички");
    case mbNoToAll:
        return QStringLiteral("Н&е за всички");
    case mbYesToAll:
        return QStringLiteral("Да за вси&чки");
    case mbHelp:
        return QStringLiteral("Помо&щ");
    case mbClose:
        return QStringLiteral("&Затвори");
    }
    return QString();
}

// The set has one bit per button. OK is preferred, then Yes, then Retry, so a box with both Yes
// and OK gets OK; otherwise the button lowest in the enumeration wins. An empty set also gives OK.
TMsgDlgBtn PlatformDefaultButton(TMsgDlgButtons buttons)
{
    if (buttons & (1u << mbOK)) return mbOK;
    if (buttons & (1u << mbYes)) return mbYes;
    if (buttons & (1u << mbRetry)) return mbRetry;
    for (int b = mbYes; b <= mbClose; ++b)
        if (buttons & (1u << b)) return TMsgDlgBtn(b);
    return mbOK;
}

}   // namespace qtconv
