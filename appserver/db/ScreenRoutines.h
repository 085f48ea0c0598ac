// The server routine the edit screens of the base package call while they work: the document defaults of a
// screen's new master record, kept in S_DocumentDefaults of the server's schema. (The routines over a package's
// own tables come with the package, in its server folder.)
#pragma once

class ProcedureRegistry;

// fn_DefaultValueField(company, screen id): at most one row [DocSubTypeFld, Contragentfld, PayMethodFld,
// PaymentTermsFld, DocSubTypeValue, ContragentValue, PayMethodValue, PaymentTermsValue]; none when the screen has
// no defaults.
void RegisterScreenRoutines(ProcedureRegistry &registry);
