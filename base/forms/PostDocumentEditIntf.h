// The attribute editor of posted documents as the form registry sees it: RequestForm with so_EditPostDocument
// creates the registered class PostDocumentEditClassName (a class of the document bases) and builds its header
// editors for the requested FormID through this interface before showing it as any other screen.
#pragma once

#include "base/StemwerkExport.h"

inline constexpr const char PostDocumentEditClassName[] = "TfEdPostDocumentEdit";

class STEMWERK_API IPostDocumentEditIntf {
public:
    virtual ~IPostDocumentEditIntf() = default;
    // Builds the header editors from the field descriptions of Form_Id's dataset 0.
    virtual void CreateMasterComponents(int Form_Id) = 0;
};
