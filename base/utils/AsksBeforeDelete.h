// A screen whose delete asks its own question (a company's "que_DeleteCompanyConfirm"): the main window's delete
// then asks none of its own, so the user is asked once.
#pragma once

#include "base/StemwerkExport.h"

class STEMWERK_API AsksBeforeDelete {
public:
    virtual ~AsksBeforeDelete() = default;
};
