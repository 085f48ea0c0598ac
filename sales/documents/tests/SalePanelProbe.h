// A sale document screen whose side panel is laid out as the sale order lays it out (the customer's panel and the
// item's, items by position with their Tags), for the panel's tests while no sale screen of the package derives from
// the base: the catalogue row of the sale document card (10111) names it in those tests.
#pragma once

#include "sales/documents/uEdBaseSaleDocument.h"

#include "base/forms/ScreenDecl.h"
#include "platform/ui/InspectorBar.h"

class TfSalePanelProbe : public TfEdBaseSaleDocument {
public:
    using TfEdBaseSaleDocument::TfEdBaseSaleDocument;
    void FormCreate(TObject *Sender) override
    {
        TfEdBaseSaleDocument::FormCreate(Sender);
        ibFloat->ClearPanels();
        TInspectorPanel *c = ibFloat->AddPanel(QStringLiteral("Клиенти"));
        add(c, "Карта", ptText, 0, true);
        add(c, "Разполагаем кредит", ptText, 1);
        add(c, "Просрочени задълж.", ptText, 3);
        add(c, "История", ptText, 2, true);
        add(c, "Аванс.плащ.(без ДДС)", ptText, 4);
        TInspectorPanel *i = ibFloat->AddPanel(QStringLiteral("Артикул"));
        add(i, "Карта (F11)", ptText, 0, true);
        add(i, "История (F10)", ptText, 1, true);
        const char *figures[] = {"Нал. по обекти (F12)", "Заменими артикули",    "Цени", "Отстъпки",
                                 "Свободно количество",  "Количество на поръчка"};
        for (int k = 0; k < 6; ++k) add(i, figures[k], ptFloat, k + 2);
        add(i, "История артикул/клиент", ptText, 8, true);
    }
    static void add(TInspectorPanel *p, const char *caption, TPropertyType type, int tag, bool readOnly = false)
    {
        TInspectorItem *item = p->AddItem(QString::fromUtf8(caption), type);
        item->SetTag(tag);
        item->SetReadOnly(readOnly);
    }
};
inline const TScreenDeclaration salePanelProbeDeclaration(typeid(TfSalePanelProbe), "");
