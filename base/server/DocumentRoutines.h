// The server routines of the base package's document screens: their defaults for a new record and the server's
// recalculation of a saved document, which the package owning the document's kind does.
#pragma once

class ProcedureRegistry;

// fn_DefaultValueField(company, screen id): at most one row [DocSubTypeFld, Contragentfld, PayMethodFld,
// PaymentTermsFld, DocSubTypeValue, ContragentValue, PayMethodValue, PaymentTermsValue] of S_DocumentDefaults;
// none when the screen has no defaults or the database keeps none.
// usp_RecalcDocument(document, company, kind): the recalculation of a saved document by the routine
// srv_RecalcDocument_<kind>(company, document) of the package that owns the kind (0 purchase, 1 sale, 3 and 5
// global purchase, 4 and 6 global sale documents), whose rows it answers; a kind without one is an error that
// names it (the calling method answers -1 and the server logs it).
void AddDocumentRoutines(ProcedureRegistry &registry);
