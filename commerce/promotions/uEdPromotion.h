// The e-shop promotions: the list (FormID 10910) and the card (10911) of one promotion: its caption, period, item,
// priority, active mark, web address, description and picture. The picture is loaded from a file as its bytes
// (JPEG, ICO and BMP shown; WMF and EMF kept byte for byte behind a placeholder; a file above the server's value
// limit refused before it is read), cleared, or saved to a file under the extension of the chosen filter. A new
// promotion saved without a number takes the next number of the e-shop setup's promotion series; without a series
// the card asks for the number and saves nothing.
#pragma once

#include "base/formbases/BaseBrowseCard.h"
#include "base/forms/BaseEditMaster.h"
#include "commerce/MercatelExport.h"

class TImage;
class TLabel;

// The largest picture the server keeps in one value (its default value limit).
inline constexpr qint64 kPromotionPictureLimit = 32 * 1024 * 1024;

class MERCATEL_API TfBrPromotion : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrPromotion() override;
};

class MERCATEL_API TfEdPromotion : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdPromotion() override;

    CORVAN_DECLARED(TImage, dbiPicture);
    CORVAN_DECLARED(TLabel, lbPicture);

    void FormShow(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    virtual void acLoadPicturesExecute(TObject *Sender);
    virtual void acClearPictureExecute(TObject *Sender);
    virtual void acSavePictureExecute(TObject *Sender);

    // Loads the file's bytes into Picture (the record put in edit): false, and said, for a file that cannot be read
    // or is above the limit; nothing changes then.
    bool LoadPictureFile(const QString &FileName);
    // The picture's bytes as kept.
    QByteArray PictureBytes() const;
    // Writes the picture's bytes to FileName with the extension of the filter (1 ".jpg", 2 ".ico", 3 ".bmp",
    // 4 ".wmf", else ".jpg"); the file written, empty when nothing was written.
    QString SavePictureFile(const QString &FileName, int FilterIndex);
    // True when the shown picture is the stored one decoded (false: the placeholder of bytes kept undecoded).
    bool PictureShown() const { return m_decoded; }

private:
    void showPicture();
    bool m_decoded = false;
};
