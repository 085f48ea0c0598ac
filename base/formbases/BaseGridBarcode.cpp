// The barcode entry of the grid screens with filter controls: a scanned code becomes a line of the grid.
#include "base/formbases/BaseEditGridFilter.h"

void TfBaseEditGridFilter::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    TfBaseEditGrid::BarcodeCallBack(Barcode, Quantity, CodeType);
}
