// Server routines the screens call while they work: the document defaults of a screen's new master record and
// the nodes of a group or class tree below a node, which the lists filter by.
//
// The document defaults are kept in S_DocumentDefaults (server schema). The trees belong to the packages that
// keep them and are read when the database has their tables: N_ProductGroup and N_ProductClass (nomenclatures),
// N_ServiceGroup, each with Id, Comp_Id and Parent_Id.
#pragma once

class ProcedureRegistry;

// fn_DefaultValueField(company, screen id): at most one row [DocSubTypeFld, Contragentfld, PayMethodFld,
// PaymentTermsFld, DocSubTypeValue, ContragentValue, PayMethodValue, PaymentTermsValue]; none when the screen has
// no defaults. fn_GetTreeRecursionItems(company, kind 1 item group | 0 product class | 2 service group, node):
// rows [Id] of the node and of every node below it; none for an unknown node.
void RegisterScreenRoutines(ProcedureRegistry &registry);
