// The about box (screen 11990, opened from the Help menu): the product's name, the maker with a link to its web
// site and the client's version. A borderless window on top of the others, closed by Escape or "Изход".
#pragma once

#include "base/forms/BaseCommon.h"

#include <functional>

class TImage;
class TLabel;

class TfAbout : public TfBaseCommon {
public:
    explicit TfAbout(TComponent *AOwner);
    void AfterConstruction() override;

    TImage *imgLogo = nullptr;
    TImage *imgQuillaset = nullptr;
    TLabel *lbTitle = nullptr;
    TLabel *lbMaker = nullptr;
    TLabel *lbLink = nullptr;
    TLabel *lbVersionInfo = nullptr;
    TLabel *lbExit = nullptr;

    // Opened modally when the caller asks for so_ShowModal (the Help menu does), for every user.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption) override;
    void AboutShow(TObject *Sender);
    void AboutClose(TObject *Sender, TCloseAction &Action);
    void AboutKeyPress(TObject *Sender, QChar &Key);
    void lbExitClick(TObject *Sender);
    void imgQuillasetClick(TObject *Sender);

    // The box's pictures, drawn by the program as PNG images of Size x Size pixels: the product's mark and the
    // maker's mark (the latter also links to the maker's site).
    static QByteArray ProductPicture();
    static QByteArray MakerPicture();
    // The maker's web address and its opener (by default the desktop's, through xdg-open).
    static QString MakerSite();
    static std::function<void(const QString &Address)> &OpenAddress();
};

// Registers the about box's class (the program does it at start).
void RegisterAboutBox();
