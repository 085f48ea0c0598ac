// VAT totals of a document, per VAT group.
//
// A document recalculation clears the groups, adds every line's VAT base to the line's group and reads the
// totals afterwards. Each group's VAT is rounded once, on its accumulated base, with the amount precision of
// the session, so the document's VAT is the sum of the rounded group VATs (never of rounded line VATs).
// Every amount is kept twice: as given and in the second currency (the CRN_ members).
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One VAT group; all amounts zero after construction.
struct STEMWERK_API TVATGroupInfo {
    double TotalValue = 0;       // accumulated VAT base
    double CRN_TotalValue = 0;   // accumulated base in the second currency
    double VAT_Percent = 0;      // fixed when the group is created
    double VATValue = 0;         // RoundUp(VAT_Percent * TotalValue / 100, precision)
    double TotalVAT = 0;         // VATValue + TotalValue
    double CRN_VATValue = 0;     // RoundUp(VAT_Percent * CRN_TotalValue / 100, precision)
    double CRN_TotalVAT = 0;     // CRN_VATValue + CRN_TotalValue
};

// A group line: the group id (compared without regard to case) and its amounts.
struct STEMWERK_API TVATGroup {
    QString Id;
    TVATGroupInfo Info;
};

class STEMWERK_API TVATTotals {
public:
    explicit TVATTotals(int PrecisionAmount);

    // Empties the group list and sets the six totals to 0; the precision stays.
    void ClearVATGroups();
    // Adds one line's base (and its second-currency base) to the group VATGroupID, creating the group with
    // VAT_Percent on first use (a later percent for the same group is ignored), and updates the totals.
    void AddVATGroups(const QString &VATGroupID, double VAT_Percent, double TotalValue, double CRN_TotalValue);
    // One of the six totals by name, case-insensitive ("TotalVAT", "VATValue", "TotalValue" and their "CRN_"
    // twins); 0 for any other name.
    double ValueByName(const QString &Name) const;

    // The groups in the order of their first use.
    const QList<TVATGroup> &VatGroups() const { return FVatGroups; }
    int PrecisionAmount() const { return FPrecisionAmount; }

    // Document totals: the sums over the groups.
    double TotalValue = 0;
    double VATValue = 0;
    double TotalVAT = 0;
    double CRN_TotalValue = 0;
    double CRN_VATValue = 0;
    double CRN_TotalVAT = 0;

private:
    QList<TVATGroup> FVatGroups;
    int FPrecisionAmount;
};
