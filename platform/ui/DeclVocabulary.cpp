/*
 * Turns the text of screen declarations into typed values, and keeps the process-wide registry
 * that says which classes, properties and events a declaration may use. Registration objects add
 * their part on construction and take it out on destruction. Property and event lookups walk from
 * the component's own class up through its ancestors and stop at the first match, so the nearest
 * class wins and, within a class, the part registered last. Creation looks at the exact class name
 * alone. The markdown table is built from the same registry, so it reflects the parts registered
 * at the moment of the call.
 */
#include "platform/ui/DeclVocabulary.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <algorithm>

TDeclValue::~TDeclValue() = default;

int TDeclValue::Int() const
{
    bool ok = false;
    const int r = FText.toInt(&ok);
    // Fail does not return, so r is reached only after a full parse: empty text, "12.5" and a
    // number beyond int all end here.
    if (!ok) Fail(QStringLiteral("not a whole number: ") + FText);
    return r;
}

bool TDeclValue::Bool() const
{
    if (FText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (FText.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    Fail(QStringLiteral("not true or false: ") + FText);
}

TAlign TDeclValue::Align() const
{
    // The lookup is case-sensitive, unlike Bool: "alTop" is found, "altop" fails.
    static const QHash<QString, TAlign> names = {{"alNone", alNone}, {"alTop", alTop},     {"alBottom", alBottom},
                                                 {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}};
    const auto it = names.constFind(FText);
    if (it == names.constEnd()) Fail(QStringLiteral("unknown alignment ") + FText);
    return *it;
}

TShortCut TDeclValue::ShortCut() const
{
    const TShortCut sc = TextToShortCut(FText);
    // A zero shortcut is accepted for empty text, which means none; with any other text it counts
    // as unreadable.
    if (!sc && !FText.isEmpty()) Fail(QStringLiteral("unknown shortcut ") + FText);
    return sc;
}

TColor TDeclValue::Color() const
{
    static const QHash<QString, TColor> names = {{"clBlack", clBlack},
                                                 {"clMaroon", clMaroon},
                                                 {"clGreen", clGreen},
                                                 {"clOlive", clOlive},
                                                 {"clNavy", clNavy},
                                                 {"clPurple", clPurple},
                                                 {"clTeal", clTeal},
                                                 {"clGray", clGray},
                                                 {"clSilver", clSilver},
                                                 {"clRed", clRed},
                                                 {"clLime", clLime},
                                                 {"clYellow", clYellow},
                                                 {"clBlue", clBlue},
                                                 {"clFuchsia", clFuchsia},
                                                 {"clAqua", clAqua},
                                                 {"clWhite", clWhite},
                                                 {"clMoneyGreen", clMoneyGreen},
                                                 {"clSkyBlue", clSkyBlue},
                                                 {"clCream", clCream},
                                                 {"clMedGray", clMedGray},
                                                 {"clNone", clNone},
                                                 {"clDefault", clDefault},
                                                 {"clWindow", clWindow},
                                                 {"clWindowText", clWindowText},
                                                 {"clHighlight", clHighlight},
                                                 {"clHighlightText", clHighlightText},
                                                 {"clBtnFace", clBtnFace},
                                                 {"clGrayText", clGrayText},
                                                 {"clBtnText", clBtnText},
                                                 {"clInfoBk", clInfoBk},
                                                 {"clMenu", clMenu},
                                                 {"clMenuBar", clMenuBar}};
    // Names are tried first and returned as they are, without the range check that numbers go
    // through.
    if (const auto it = names.constFind(FText); it != names.constEnd()) return *it;
    bool ok = false;
    qint64 v = 0;
    if (FText.startsWith(u'$'))
        v = FText.mid(1).toLongLong(&ok, 16);
    else if (FText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = FText.mid(2).toLongLong(&ok, 16);
    else
        v = FText.toLongLong(&ok, 10);
    // Parsing into 64 bits lets an oversized number such as 4294967295 arrive whole and be refused
    // instead of wrapping. "$0000FF", "0xFF" and "255" all give 255; a lone "$" leaves no digits
    // and fails.
    if (!ok || v < 0 || v > 0xFFFFFF) Fail(QStringLiteral("not a colour name or $BBGGRR: ") + FText);
    return TColor(v);
}

// ---------------------------------------------------------------------------------------------------------------
// The registry

namespace {
// The pointers are not owned: each points into a live TDeclRegistration. A class whose last part
// goes is erased, so a stored list is never empty.
struct TRegistry {
    // The parts of each class, in registration order.
    QHash<QString, QList<const TDeclClassPart *>> ByClass;
};
// Built on first use, so static registration objects can register whatever the initialisation
// order of their files, and it outlives those objects at exit.
TRegistry &registry()
{
    static TRegistry r;
    return r;
}

// The parts of the component's class and of its ancestors, nearest class first and, within a class, the part
// registered last first.
template <class F> bool eachPart(const TComponent *c, F &&f)
{
    // An ancestor without parts is skipped and the walk goes on; f returning true ends it.
    QStringList chain{c->ClassName()};
    chain << c->ClassParents();
    const TRegistry &r = registry();
    for (const QString &cls : chain) {
        const auto it = r.ByClass.constFind(cls);
        if (it == r.ByClass.constEnd()) continue;
        for (auto p = it->crbegin(); p != it->crend(); ++p)
            if (f(**p)) return true;
    }
    return false;
}
}

TDeclRegistration::TDeclRegistration(TDeclClassPart Part) : FPart(std::move(Part))
{
    // The address of the member is stored, which is why a registration cannot be copied; the key
    // is read from FPart because Part has been moved from.
    registry().ByClass[FPart.ClassName].append(&FPart);
}

TDeclRegistration::~TDeclRegistration()
{
    TRegistry &r = registry();
    auto it = r.ByClass.find(FPart.ClassName);
    if (it == r.ByClass.end()) return;
    it->removeAll(&FPart);
    if (it->isEmpty()) r.ByClass.erase(it);
}

TComponent *CreateDeclClass(const QString &ClassName, TComponent *Owner)
{
    const auto it = registry().ByClass.constFind(ClassName);
    if (it == registry().ByClass.constEnd()) return nullptr;
    // Parts without a factory are passed over, so a later part that just adds properties does not
    // hide an earlier creatable one.
    for (auto p = it->crbegin(); p != it->crend(); ++p)
        if ((*p)->Create) return (*p)->Create(Owner);
    return nullptr;
}

bool SetDeclProperty(TComponent *c, const QString &Name, const TDeclValue &Value)
{
    return eachPart(c, [&](const TDeclClassPart &part) {
        // Within one part the first entry of a name wins, whereas between parts the last
        // registered does.
        for (const TDeclClassPart::TProperty &p : part.Properties)
            if (p.Name == Name) {
                p.Set(c, Value);
                return true;
            }
        return false;
    });
}

TDeclEventSlot DeclEventSlot(TComponent *c, const QString &Name)
{
    TDeclEventSlot slot;
    eachPart(c, [&](const TDeclClassPart &part) {
        for (const TDeclClassPart::TEventEntry &e : part.Events)
            if (e.Name == Name) {
                // The walk ends at the first entry of that name even if its slot comes back empty;
                // no ancestor is tried then. The slot points into the component and is valid only
                // while that lives.
                slot = e.Slot(c);
                return true;
            }
        return false;
    });
    return slot;
}

QStringList DeclClassNames()
{
    QStringList names = registry().ByClass.keys();
    // Hash keys come in no fixed order; sorting keeps the table the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

QString DeclVocabularyMarkdown()
{
    const TRegistry &r = registry();
    QString out = QStringLiteral("| Class | Created | Also has those of | Properties | Events |\n"
                                 "|---|---|---|---|---|\n");
    for (const QString &cls : DeclClassNames()) {
        const QList<const TDeclClassPart *> &parts = r.ByClass[cls];
        bool creatable = false;
        QStringList props, events;
        for (const TDeclClassPart *p : parts) {
            creatable = creatable || p->Create;
            // Several parts may register the same name, which is listed once.
            for (const auto &x : p->Properties)
                if (!props.contains(x.Name)) props << x.Name;
            for (const auto &x : p->Events)
                if (!events.contains(x.Name)) events << x.Name;
        }
        props.sort();
        events.sort();
        QString parent;
        // Parents run nearest first, so this finds the closest registered ancestor: with parents
        // B, A and only A registered, A is shown. Further ancestors are found by following that
        // class's own row.
        for (const QString &a : parts.first()->Parents)
            if (r.ByClass.contains(a)) {
                parent = a;
                break;
            }
        auto cell = [](const QStringList &l) {
            return l.isEmpty() ? QStringLiteral("-") : l.join(QStringLiteral(", "));
        };
        // Passing all the strings to one arg call fills the places in a single pass, so a percent
        // sign within a cell is not taken for a placeholder.
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 |\n")
                   .arg(cls, creatable ? QStringLiteral("yes") : QStringLiteral("no"),
                        parent.isEmpty() ? QStringLiteral("-") : parent, cell(props), cell(events));
    }
    return out;
}
