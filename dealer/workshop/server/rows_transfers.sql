-- The transfers of a work order (860140, the card's "Трансфери инфо."): a list of the catalogue's plain list class
-- over the transfers whose ServiceOrder_Id is the parameter Doc_Id (the needed parts brought to the order and the
-- parts given back to the workshop store), with what was shipped and received of them; no menu node (the card
-- opens it). The copy template that makes an advance payment (11051) from a work order (860051) in company 2.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (860140, 'Трансфери по работна карта', 'Transfers of a work order', NULL, 'TfBaseBrowse', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (860140, 860140, 0, 'Трансфери по работна карта', 'D_TransferHeader', 'Id',
'SELECT D_TransferHeader.Id, D_TransferHeader.DocumentNo, D_TransferHeader.DocumentDate,
       D_TransferHeader.Businessgroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK) WHERE b.Comp_Id = D_TransferHeader.Comp_Id
           AND b.Id = D_TransferHeader.Businessgroup_Id) AS SendBG_Name,
       D_TransferHeader.RecvBGroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK) WHERE b.Comp_Id = D_TransferHeader.Comp_Id
           AND b.Id = D_TransferHeader.RecvBGroup_Id) AS RecvBG_Name,
       (SELECT sum(l.Quantity) FROM D_TransferLine l WITH(NOLOCK) WHERE l.Comp_Id = D_TransferHeader.Comp_Id
           AND l.Master_Id = D_TransferHeader.Id) AS Quantity,
       (SELECT sum(l.QtyReceived) FROM D_TransferLine l WITH(NOLOCK) WHERE l.Comp_Id = D_TransferHeader.Comp_Id
           AND l.Master_Id = D_TransferHeader.Id) AS QtyReceived,
       D_TransferHeader.CompletelyShiped, D_TransferHeader.CompletelyReceived, D_TransferHeader.Rejected,
       D_TransferHeader.Comment
FROM D_TransferHeader WITH(NOLOCK)
WHERE D_TransferHeader.Comp_Id = @Comp_Id AND D_TransferHeader.ServiceOrder_Id = @Doc_Id',
     'D_TransferHeader.DocumentDate, D_TransferHeader.DocumentNo');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 860140, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;

-- The advance payment takes the work order's invoiced customer, business group, currency and price basis.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-860051-11051-2', '2', 'Авансово плащане от работна карта', 860051, 11051, NULL, 0);
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, 0, 0, m.Src, m.Trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 1 AS Line_No, 'InvToContragent_Id' AS Src, 'Contragent_Id' AS Trg UNION ALL
      SELECT 2, 'InvCntr_Name', 'N_Contragent_Name' UNION ALL
      SELECT 3, 'BusinessGroup_Id', 'BusinessGroup_Id' UNION ALL
      SELECT 4, 'Currency_Id', 'Currency_Id' UNION ALL
      SELECT 5, 'CurrencyFactor', 'CurrencyFactor' UNION ALL
      SELECT 6, 'PriceIncludingVAT', 'PriceIncludingVAT' UNION ALL
      SELECT 7, 'PayMethod_Id', 'PayMethod_Id') m
WHERE h.Id = 'CT-860051-11051-2';
-- ... and the invoiced customer's code and the order's sub-document, so that the advance can be saved as it opens.
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName) VALUES
    ('CT-860051-11051-2-8', '2', 'CT-860051-11051-2', 8, 0, 0, 'InvCntr_Code', 'N_Contragent_Code'),
    ('CT-860051-11051-2-9', '2', 'CT-860051-11051-2', 9, 0, 0, 'DocSubType_Id', 'DocSubType_Id');

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_SaleAdvancePaymentAccountNotSelected', 'Не е избрана сметка за авансово плащане по продажба!',
     'No advance payment account is chosen for sales!'),
    ('err_SaveBeforePostQuestion', 'Запишете документа преди да продължите!', 'Save the document before going on!');

-- The workshop's staff of company 2 (the sales role) move the work orders' parts: they read, write and make the
-- transfers the work order card opens (shipping and receiving stay the store's).
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('2', 'SALES', 10410, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 10411, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL);
