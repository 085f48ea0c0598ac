-- The print forms of the contragent list and card (the card's odd FormID 411 uses those of the list, 410): the
-- card of the current contragent with its code as a barcode (the default form), the list grouped by city with the
-- credit limits summed, and a label sheet; for both demo companies. Each PrintForm is the file printforms/<name>.json
-- as it stands (a test compares them; docs/print-forms.md describes the format). Query 412 reads the list for the
-- print forms, by city; it takes no record filter from a card.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (412, 412, -1, 'Контрагенти за печат', 'N_Contragent', 'Id',
'SELECT /*NOIDFILTER*/ c.Id, c.Code, c.Name, c.City_Name, c.BULSTAT, c.CreditLimit_LCY
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id
ORDER BY c.City_Name, c.Name', NULL);

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (4101, 4101, 'Карта на контрагент', 410, '1', NULL, 0, 0, 1,
CAST('{
  "format": "corvan-print-form",
  "version": 1,
  "name": "Карта на контрагент",
  "reports": [
    {
      "name": "Card",
      "description": "dscMaster;cdsMaster;;",
      "page": {"size": "A4", "orientation": "portrait", "margins": [15, 15, 15, 15]},
      "bands": [
        {
          "kind": "title",
          "name": "Card",
          "height": 150,
          "view": "dscMaster",
          "elements": [
            {"kind": "image", "name": "Logo", "x": 0, "y": 0, "width": 40, "height": 20, "data": "iVBORw0KGgoAAAANSUhEUgAAAGAAAAAwCAIAAABhdOiYAAAA5ElEQVR42u3buRECQQxE0QmCIIiOSDZnMNalYA4d3S2pvifv+T0ez1f3o9EEDWQENK5rpneN2wcqwnQKJM9kAyTM9AXofjTTH6BmmgJqpimgykwLQDWZloGqMW0C1WE6AqrAZACkzWQGpMpkDKTH5AKkxOQIpMHkDsTOFATEyxQKxMiUAMTFlAbEwpQMhM8EAYTMBASEyQQHhMYECoTDBA2EwEQAlMtEA5TFRAYUz0QJFMlEDBTDRA/kzSQC5MckBeTBJAhkyyQLZMUkDnTOVALohKkQ0B5TOaBVpp4i9FajgWL6AC74h9hP+/LyAAAAAElFTkSuQmCC"},
            {"kind": "text", "name": "Heading", "x": 45, "y": 2, "width": 135, "height": 10, "text": "Карта на контрагент", "font": {"name": "DejaVu Sans", "size": 16, "bold": true}},
            {"kind": "data", "name": "ProductInfo", "x": 45, "y": 12, "width": 135, "height": 6, "font": {"name": "DejaVu Sans", "size": 7, "bold": false}, "param": "SYS_PRODUCT_INFO"},
            {"kind": "line", "name": "Rule", "x": 0, "y": 24, "width": 180, "height": 0, "lineWidth": 1},
            {"kind": "text", "name": "CodeLabel", "x": 0, "y": 30, "width": 45, "height": 7, "text": "Код:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Code", "x": 45, "y": 30, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "Code"},
            {"kind": "text", "name": "NameLabel", "x": 0, "y": 38, "width": 45, "height": 7, "text": "Наименование:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Name", "x": 45, "y": 38, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "Name"},
            {"kind": "text", "name": "BulstatLabel", "x": 0, "y": 46, "width": 45, "height": 7, "text": "Булстат:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Bulstat", "x": 45, "y": 46, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "BULSTAT"},
            {"kind": "text", "name": "VatLabel", "x": 0, "y": 54, "width": 45, "height": 7, "text": "ДДС номер:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "VatNo", "x": 45, "y": 54, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "VATRegistrationNo"},
            {"kind": "text", "name": "CityLabel", "x": 0, "y": 62, "width": 45, "height": 7, "text": "Град:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "City", "x": 45, "y": 62, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "City_Name"},
            {"kind": "text", "name": "AddressLabel", "x": 0, "y": 70, "width": 45, "height": 7, "text": "Адрес:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Address", "x": 45, "y": 70, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "Address"},
            {"kind": "text", "name": "PhoneLabel", "x": 0, "y": 78, "width": 45, "height": 7, "text": "Телефон:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Phone", "x": 45, "y": 78, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "PhoneNo"},
            {"kind": "text", "name": "MailLabel", "x": 0, "y": 86, "width": 45, "height": 7, "text": "Ел. поща:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Mail", "x": 45, "y": 86, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "E_Mail"},
            {"kind": "text", "name": "CreditLabel", "x": 0, "y": 94, "width": 45, "height": 7, "text": "Кредитен лимит:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Credit", "x": 45, "y": 94, "width": 50, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "CreditLimit_LCY", "format": "#,##0.00", "align": "right"},
            {"kind": "barcode", "name": "CodeBarcode", "x": 0, "y": 108, "width": 80, "height": 30, "symbology": "code128", "field": "Code", "showText": true}
          ]
        },
        {
          "kind": "pageFooter",
          "name": "Footer",
          "height": 8,
          "elements": [
            {"kind": "text", "name": "PrintedByLabel", "x": 0, "y": 1, "width": 30, "height": 6, "text": "Отпечатал:", "font": {"name": "DejaVu Sans", "size": 8, "bold": false}},
            {"kind": "data", "name": "PrintedBy", "x": 30, "y": 1, "width": 100, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "param": "SYS_PRINTED_BY"},
            {"kind": "data", "name": "Page", "x": 140, "y": 1, "width": 40, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "expr": "page", "align": "right"}
          ]
        }
      ]
    }
  ]
}' AS BLOB)),
    (4102, 4102, 'Контрагенти по градове', 410, '1', NULL, 0, 0, 0,
CAST('{
  "format": "corvan-print-form",
  "version": 1,
  "name": "Контрагенти по градове",
  "reports": [
    {
      "name": "List",
      "description": "dscList;;412;;",
      "page": {"size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10]},
      "bands": [
        {
          "kind": "pageHeader",
          "name": "Header",
          "height": 20,
          "elements": [
            {"kind": "text", "name": "Heading", "x": 0, "y": 0, "width": 130, "height": 9, "text": "Контрагенти по градове", "font": {"name": "DejaVu Sans", "size": 14, "bold": true}},
            {"kind": "data", "name": "Date", "x": 130, "y": 0, "width": 60, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "expr": "date", "format": "dd.mm.yyyy", "align": "right"},
            {"kind": "text", "name": "HeadCode", "x": 0, "y": 12, "width": 25, "height": 6, "text": "Код", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "text", "name": "HeadName", "x": 25, "y": 12, "width": 75, "height": 6, "text": "Наименование", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "text", "name": "HeadBULSTAT", "x": 100, "y": 12, "width": 35, "height": 6, "text": "Булстат", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "text", "name": "HeadCreditLimit_LCY", "x": 135, "y": 12, "width": 55, "height": 6, "text": "Кредитен лимит", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "align": "right"},
            {"kind": "line", "name": "HeadRule", "x": 0, "y": 19, "width": 190, "height": 0, "lineWidth": 0.8}
          ]
        },
        {
          "kind": "groupHeader",
          "name": "CityHeader",
          "height": 9,
          "groupField": "City_Name",
          "repeat": true,
          "view": "dscList",
          "elements": [
            {"kind": "text", "name": "CityLabel", "x": 0, "y": 2, "width": 20, "height": 6, "text": "Град:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "City", "x": 20, "y": 2, "width": 120, "height": 6, "font": {"name": "DejaVu Sans", "size": 10, "bold": true}, "field": "City_Name"}
          ]
        },
        {
          "kind": "detail",
          "name": "Row",
          "height": 7,
          "view": "dscList",
          "elements": [
            {"kind": "data", "name": "Code", "x": 0, "y": 0, "width": 25, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": false}, "field": "Code"},
            {"kind": "data", "name": "Name", "x": 25, "y": 0, "width": 75, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": false}, "field": "Name"},
            {"kind": "data", "name": "BULSTAT", "x": 100, "y": 0, "width": 35, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": false}, "field": "BULSTAT"},
            {"kind": "data", "name": "CreditLimit_LCY", "x": 135, "y": 0, "width": 55, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": false}, "field": "CreditLimit_LCY", "format": "#,##0.00", "align": "right"}
          ]
        },
        {
          "kind": "groupFooter",
          "name": "CityFooter",
          "height": 9,
          "groupField": "City_Name",
          "view": "dscList",
          "elements": [
            {"kind": "text", "name": "CityTotalLabel", "x": 25, "y": 1, "width": 110, "height": 6, "text": "Общо за града:", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "data", "name": "CityTotal", "x": 135, "y": 1, "width": 55, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "expr": "sum", "field": "CreditLimit_LCY", "scope": "group", "format": "#,##0.00", "align": "right"}
          ]
        },
        {
          "kind": "summary",
          "name": "Totals",
          "height": 16,
          "elements": [
            {"kind": "line", "name": "TotalRule", "x": 0, "y": 1, "width": 190, "height": 0, "lineWidth": 0.8},
            {"kind": "text", "name": "CountLabel", "x": 0, "y": 3, "width": 40, "height": 6, "text": "Брой контрагенти:", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "data", "name": "Count", "x": 40, "y": 3, "width": 30, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "expr": "count", "format": "0"},
            {"kind": "text", "name": "TotalLabel", "x": 70, "y": 3, "width": 65, "height": 6, "text": "Общо кредитен лимит:", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "data", "name": "Total", "x": 135, "y": 3, "width": 55, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "expr": "sum", "field": "CreditLimit_LCY", "format": "#,##0.00", "align": "right"}
          ]
        },
        {
          "kind": "pageFooter",
          "name": "Footer",
          "height": 8,
          "elements": [
            {"kind": "data", "name": "PrintedBy", "x": 0, "y": 1, "width": 120, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "param": "SYS_PRINTED_BY"},
            {"kind": "data", "name": "Page", "x": 150, "y": 1, "width": 40, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "expr": "page", "align": "right"}
          ]
        }
      ]
    }
  ]
}' AS BLOB)),
    (4103, 4103, 'Етикети на контрагенти', 410, '1', NULL, 0, 1, 1,
CAST('{
  "format": "corvan-print-form",
  "version": 1,
  "name": "Етикети на контрагенти",
  "reports": [
    {
      "name": "Labels",
      "description": "dscLabels;;412;;",
      "page": {"size": "A4", "orientation": "portrait", "margins": [5, 10, 5, 10]},
      "bands": [
        {
          "kind": "detail",
          "name": "Label",
          "height": 35,
          "view": "dscLabels",
          "columns": 3,
          "columnWidth": 64,
          "columnGap": 2,
          "rowGap": 2,
          "elements": [
            {"kind": "data", "name": "Name", "x": 2, "y": 2, "width": 62, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "field": "Name"},
            {"kind": "data", "name": "City", "x": 2, "y": 8, "width": 62, "height": 5, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "field": "City_Name"},
            {"kind": "barcode", "name": "CodeBarcode", "x": 4, "y": 14, "width": 58, "height": 19, "symbology": "code128", "field": "Code", "showText": true}
          ]
        }
      ]
    }
  ]
}' AS BLOB)),
    (4111, 4111, 'Карта на контрагент', 410, '2', NULL, 0, 0, 1,
CAST('{
  "format": "corvan-print-form",
  "version": 1,
  "name": "Карта на контрагент",
  "reports": [
    {
      "name": "Card",
      "description": "dscMaster;cdsMaster;;",
      "page": {"size": "A4", "orientation": "portrait", "margins": [15, 15, 15, 15]},
      "bands": [
        {
          "kind": "title",
          "name": "Card",
          "height": 150,
          "view": "dscMaster",
          "elements": [
            {"kind": "image", "name": "Logo", "x": 0, "y": 0, "width": 40, "height": 20, "data": "iVBORw0KGgoAAAANSUhEUgAAAGAAAAAwCAIAAABhdOiYAAAA5ElEQVR42u3buRECQQxE0QmCIIiOSDZnMNalYA4d3S2pvifv+T0ez1f3o9EEDWQENK5rpneN2wcqwnQKJM9kAyTM9AXofjTTH6BmmgJqpimgykwLQDWZloGqMW0C1WE6AqrAZACkzWQGpMpkDKTH5AKkxOQIpMHkDsTOFATEyxQKxMiUAMTFlAbEwpQMhM8EAYTMBASEyQQHhMYECoTDBA2EwEQAlMtEA5TFRAYUz0QJFMlEDBTDRA/kzSQC5MckBeTBJAhkyyQLZMUkDnTOVALohKkQ0B5TOaBVpp4i9FajgWL6AC74h9hP+/LyAAAAAElFTkSuQmCC"},
            {"kind": "text", "name": "Heading", "x": 45, "y": 2, "width": 135, "height": 10, "text": "Карта на контрагент", "font": {"name": "DejaVu Sans", "size": 16, "bold": true}},
            {"kind": "data", "name": "ProductInfo", "x": 45, "y": 12, "width": 135, "height": 6, "font": {"name": "DejaVu Sans", "size": 7, "bold": false}, "param": "SYS_PRODUCT_INFO"},
            {"kind": "line", "name": "Rule", "x": 0, "y": 24, "width": 180, "height": 0, "lineWidth": 1},
            {"kind": "text", "name": "CodeLabel", "x": 0, "y": 30, "width": 45, "height": 7, "text": "Код:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Code", "x": 45, "y": 30, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "Code"},
            {"kind": "text", "name": "NameLabel", "x": 0, "y": 38, "width": 45, "height": 7, "text": "Наименование:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Name", "x": 45, "y": 38, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "Name"},
            {"kind": "text", "name": "BulstatLabel", "x": 0, "y": 46, "width": 45, "height": 7, "text": "Булстат:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Bulstat", "x": 45, "y": 46, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "BULSTAT"},
            {"kind": "text", "name": "VatLabel", "x": 0, "y": 54, "width": 45, "height": 7, "text": "ДДС номер:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "VatNo", "x": 45, "y": 54, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "VATRegistrationNo"},
            {"kind": "text", "name": "CityLabel", "x": 0, "y": 62, "width": 45, "height": 7, "text": "Град:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "City", "x": 45, "y": 62, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "City_Name"},
            {"kind": "text", "name": "AddressLabel", "x": 0, "y": 70, "width": 45, "height": 7, "text": "Адрес:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Address", "x": 45, "y": 70, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "Address"},
            {"kind": "text", "name": "PhoneLabel", "x": 0, "y": 78, "width": 45, "height": 7, "text": "Телефон:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Phone", "x": 45, "y": 78, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "PhoneNo"},
            {"kind": "text", "name": "MailLabel", "x": 0, "y": 86, "width": 45, "height": 7, "text": "Ел. поща:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Mail", "x": 45, "y": 86, "width": 135, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "E_Mail"},
            {"kind": "text", "name": "CreditLabel", "x": 0, "y": 94, "width": 45, "height": 7, "text": "Кредитен лимит:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "Credit", "x": 45, "y": 94, "width": 50, "height": 7, "font": {"name": "DejaVu Sans", "size": 10, "bold": false}, "field": "CreditLimit_LCY", "format": "#,##0.00", "align": "right"},
            {"kind": "barcode", "name": "CodeBarcode", "x": 0, "y": 108, "width": 80, "height": 30, "symbology": "code128", "field": "Code", "showText": true}
          ]
        },
        {
          "kind": "pageFooter",
          "name": "Footer",
          "height": 8,
          "elements": [
            {"kind": "text", "name": "PrintedByLabel", "x": 0, "y": 1, "width": 30, "height": 6, "text": "Отпечатал:", "font": {"name": "DejaVu Sans", "size": 8, "bold": false}},
            {"kind": "data", "name": "PrintedBy", "x": 30, "y": 1, "width": 100, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "param": "SYS_PRINTED_BY"},
            {"kind": "data", "name": "Page", "x": 140, "y": 1, "width": 40, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "expr": "page", "align": "right"}
          ]
        }
      ]
    }
  ]
}' AS BLOB)),
    (4112, 4112, 'Контрагенти по градове', 410, '2', NULL, 0, 0, 0,
CAST('{
  "format": "corvan-print-form",
  "version": 1,
  "name": "Контрагенти по градове",
  "reports": [
    {
      "name": "List",
      "description": "dscList;;412;;",
      "page": {"size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10]},
      "bands": [
        {
          "kind": "pageHeader",
          "name": "Header",
          "height": 20,
          "elements": [
            {"kind": "text", "name": "Heading", "x": 0, "y": 0, "width": 130, "height": 9, "text": "Контрагенти по градове", "font": {"name": "DejaVu Sans", "size": 14, "bold": true}},
            {"kind": "data", "name": "Date", "x": 130, "y": 0, "width": 60, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "expr": "date", "format": "dd.mm.yyyy", "align": "right"},
            {"kind": "text", "name": "HeadCode", "x": 0, "y": 12, "width": 25, "height": 6, "text": "Код", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "text", "name": "HeadName", "x": 25, "y": 12, "width": 75, "height": 6, "text": "Наименование", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "text", "name": "HeadBULSTAT", "x": 100, "y": 12, "width": 35, "height": 6, "text": "Булстат", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "text", "name": "HeadCreditLimit_LCY", "x": 135, "y": 12, "width": 55, "height": 6, "text": "Кредитен лимит", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "align": "right"},
            {"kind": "line", "name": "HeadRule", "x": 0, "y": 19, "width": 190, "height": 0, "lineWidth": 0.8}
          ]
        },
        {
          "kind": "groupHeader",
          "name": "CityHeader",
          "height": 9,
          "groupField": "City_Name",
          "repeat": true,
          "view": "dscList",
          "elements": [
            {"kind": "text", "name": "CityLabel", "x": 0, "y": 2, "width": 20, "height": 6, "text": "Град:", "font": {"name": "DejaVu Sans", "size": 10, "bold": true}},
            {"kind": "data", "name": "City", "x": 20, "y": 2, "width": 120, "height": 6, "font": {"name": "DejaVu Sans", "size": 10, "bold": true}, "field": "City_Name"}
          ]
        },
        {
          "kind": "detail",
          "name": "Row",
          "height": 7,
          "view": "dscList",
          "elements": [
            {"kind": "data", "name": "Code", "x": 0, "y": 0, "width": 25, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": false}, "field": "Code"},
            {"kind": "data", "name": "Name", "x": 25, "y": 0, "width": 75, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": false}, "field": "Name"},
            {"kind": "data", "name": "BULSTAT", "x": 100, "y": 0, "width": 35, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": false}, "field": "BULSTAT"},
            {"kind": "data", "name": "CreditLimit_LCY", "x": 135, "y": 0, "width": 55, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": false}, "field": "CreditLimit_LCY", "format": "#,##0.00", "align": "right"}
          ]
        },
        {
          "kind": "groupFooter",
          "name": "CityFooter",
          "height": 9,
          "groupField": "City_Name",
          "view": "dscList",
          "elements": [
            {"kind": "text", "name": "CityTotalLabel", "x": 25, "y": 1, "width": 110, "height": 6, "text": "Общо за града:", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "data", "name": "CityTotal", "x": 135, "y": 1, "width": 55, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "expr": "sum", "field": "CreditLimit_LCY", "scope": "group", "format": "#,##0.00", "align": "right"}
          ]
        },
        {
          "kind": "summary",
          "name": "Totals",
          "height": 16,
          "elements": [
            {"kind": "line", "name": "TotalRule", "x": 0, "y": 1, "width": 190, "height": 0, "lineWidth": 0.8},
            {"kind": "text", "name": "CountLabel", "x": 0, "y": 3, "width": 40, "height": 6, "text": "Брой контрагенти:", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "data", "name": "Count", "x": 40, "y": 3, "width": 30, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "expr": "count", "format": "0"},
            {"kind": "text", "name": "TotalLabel", "x": 70, "y": 3, "width": 65, "height": 6, "text": "Общо кредитен лимит:", "font": {"name": "DejaVu Sans", "size": 9, "bold": true}},
            {"kind": "data", "name": "Total", "x": 135, "y": 3, "width": 55, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "expr": "sum", "field": "CreditLimit_LCY", "format": "#,##0.00", "align": "right"}
          ]
        },
        {
          "kind": "pageFooter",
          "name": "Footer",
          "height": 8,
          "elements": [
            {"kind": "data", "name": "PrintedBy", "x": 0, "y": 1, "width": 120, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "param": "SYS_PRINTED_BY"},
            {"kind": "data", "name": "Page", "x": 150, "y": 1, "width": 40, "height": 6, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "expr": "page", "align": "right"}
          ]
        }
      ]
    }
  ]
}' AS BLOB)),
    (4113, 4113, 'Етикети на контрагенти', 410, '2', NULL, 0, 1, 1,
CAST('{
  "format": "corvan-print-form",
  "version": 1,
  "name": "Етикети на контрагенти",
  "reports": [
    {
      "name": "Labels",
      "description": "dscLabels;;412;;",
      "page": {"size": "A4", "orientation": "portrait", "margins": [5, 10, 5, 10]},
      "bands": [
        {
          "kind": "detail",
          "name": "Label",
          "height": 35,
          "view": "dscLabels",
          "columns": 3,
          "columnWidth": 64,
          "columnGap": 2,
          "rowGap": 2,
          "elements": [
            {"kind": "data", "name": "Name", "x": 2, "y": 2, "width": 62, "height": 6, "font": {"name": "DejaVu Sans", "size": 9, "bold": true}, "field": "Name"},
            {"kind": "data", "name": "City", "x": 2, "y": 8, "width": 62, "height": 5, "font": {"name": "DejaVu Sans", "size": 8, "bold": false}, "field": "City_Name"},
            {"kind": "barcode", "name": "CodeBarcode", "x": 4, "y": 14, "width": 58, "height": 19, "symbology": "code128", "field": "Code", "showText": true}
          ]
        }
      ]
    }
  ]
}' AS BLOB));

-- A web report of the contragents: the turnover of the current contragent in the company's web application.
INSERT INTO S_WebReportForms (Id, Comp_Id, Form_Id, Code, Description) VALUES
    (4101, '1', 410, 'contragent-turnover?id=<#Field(''Id'')#>&code=<#Field(''Code'')#>', 'Оборот на контрагента (уеб)');
