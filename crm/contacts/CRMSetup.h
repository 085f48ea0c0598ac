// The CRM setup's numbering: a contact or campaign saved without a code takes the next number of the series the
// company's C_CRMSetup row names for it (ContactsSeries_Id, CampaignsSeries_Id), for the user's business group.
#pragma once

#include "crm/ClientelaExport.h"

#include <QtCore/QString>

class TDataSet;

enum class TCRMNumbering { Kept, Numbered, NoSeries, Failed };

// Numbers the dataset's Id from the series of SeriesField when the Id is empty (Kept when it has one). NoSeries:
// the company's setup names no such series; Failed: the series gave no number. The dataset is put into edit only
// when it is numbered.
CLIENTELA_API TCRMNumbering NumberFromCRMSetup(TDataSet *DataSet, const QString &SeriesField);
