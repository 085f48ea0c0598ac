-- The print form of a posted sale invoice, the default form of the posted sale list (10120) and so of its card
-- (10121) and of the posting with printing of a sale document, for both demo companies. PrintForm is the file
-- printforms/sale-invoice.json as it stands (docs/print-forms.md); it reads the invoice's header and lines through
-- the queries 10124 and 10125, filtered by the printed invoice's id.
INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (10120, 10120, 'Фактура', 10120, '1', NULL, 0, 0, 1,
CAST('{
  "format": "corvan-print-form",
  "version": 1,
  "name": "Фактура",
  "reports": [
    {
      "name": "Invoice",
      "description": "dscHeader;;10124;;##dscLines;;10125;;",
      "page": {
        "size": "A4",
        "orientation": "portrait",
        "margins": [
          15,
          15,
          15,
          15
        ]
      },
      "bands": [
        {
          "kind": "title",
          "name": "Heading",
          "height": 58,
          "view": "dscHeader",
          "elements": [
            {
              "kind": "text",
              "name": "Title",
              "x": 0,
              "y": 0,
              "width": 110,
              "height": 10,
              "text": "ФАКТУРА",
              "font": {
                "name": "DejaVu Sans",
                "size": 18,
                "bold": true
              }
            },
            {
              "kind": "text",
              "name": "NoLabel",
              "x": 110,
              "y": 0,
              "width": 25,
              "height": 7,
              "text": "Номер:",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "DocumentNo",
              "x": 135,
              "y": 0,
              "width": 45,
              "height": 7,
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": false
              },
              "field": "DocumentNo",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "DateLabel",
              "x": 110,
              "y": 8,
              "width": 25,
              "height": 7,
              "text": "Дата:",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "DocumentDate",
              "x": 135,
              "y": 8,
              "width": 45,
              "height": 7,
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": false
              },
              "field": "DocumentDate",
              "view": "dscHeader",
              "format": "dd.mm.yyyy"
            },
            {
              "kind": "text",
              "name": "Original",
              "x": 0,
              "y": 12,
              "width": 100,
              "height": 7,
              "text": "Оригинал",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": false
              }
            },
            {
              "kind": "line",
              "name": "Rule",
              "x": 0,
              "y": 21,
              "width": 180,
              "height": 0,
              "lineWidth": 1
            },
            {
              "kind": "text",
              "name": "ClientLabel",
              "x": 0,
              "y": 24,
              "width": 35,
              "height": 7,
              "text": "Получател:",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "ClientName",
              "x": 35,
              "y": 24,
              "width": 145,
              "height": 7,
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              },
              "field": "N_Contragent_Name",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "CodeLabel",
              "x": 0,
              "y": 31,
              "width": 35,
              "height": 6,
              "text": "Код:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "ClientCode",
              "x": 35,
              "y": 31,
              "width": 60,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "N_Contragent_Code",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "BulstatLabel",
              "x": 95,
              "y": 31,
              "width": 25,
              "height": 6,
              "text": "ЕИК:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "ClientBulstat",
              "x": 120,
              "y": 31,
              "width": 60,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "N_Contragent_BulStat",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "AddressLabel",
              "x": 0,
              "y": 37,
              "width": 35,
              "height": 6,
              "text": "Адрес:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "ClientCity",
              "x": 35,
              "y": 37,
              "width": 40,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "N_Contragent_City",
              "view": "dscHeader"
            },
            {
              "kind": "data",
              "name": "ClientAddress",
              "x": 75,
              "y": 37,
              "width": 105,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "N_Contragent_Address",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "PayLabel",
              "x": 0,
              "y": 43,
              "width": 35,
              "height": 6,
              "text": "Плащане:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "PayMethod",
              "x": 35,
              "y": 43,
              "width": 60,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "PayMethod_Id",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "CurrencyLabel",
              "x": 95,
              "y": 43,
              "width": 25,
              "height": 6,
              "text": "Валута:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "Currency",
              "x": 120,
              "y": 43,
              "width": 60,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Currency_Id",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "HeadNo",
              "x": 0,
              "y": 51,
              "width": 10,
              "height": 6,
              "text": "№",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "text",
              "name": "HeadCode",
              "x": 10,
              "y": 51,
              "width": 22,
              "height": 6,
              "text": "Код",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "text",
              "name": "HeadDescr",
              "x": 32,
              "y": 51,
              "width": 70,
              "height": 6,
              "text": "Описание",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "text",
              "name": "HeadQty",
              "x": 102,
              "y": 51,
              "width": 18,
              "height": 6,
              "text": "К-во",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              },
              "align": "right"
            },
            {
              "kind": "text",
              "name": "HeadPrice",
              "x": 120,
              "y": 51,
              "width": 20,
              "height": 6,
              "text": "Цена",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              },
              "align": "right"
            },
            {
              "kind": "text",
              "name": "HeadDisc",
              "x": 140,
              "y": 51,
              "width": 14,
              "height": 6,
              "text": "Отст.%",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              },
              "align": "right"
            },
            {
              "kind": "text",
              "name": "HeadValue",
              "x": 154,
              "y": 51,
              "width": 26,
              "height": 6,
              "text": "Стойност",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              },
              "align": "right"
            }
          ]
        },
        {
          "kind": "detail",
          "name": "Line",
          "height": 7,
          "view": "dscLines",
          "elements": [
            {
              "kind": "data",
              "name": "Line_No",
              "x": 0,
              "y": 0,
              "width": 10,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Line_No",
              "format": "0"
            },
            {
              "kind": "data",
              "name": "Code",
              "x": 10,
              "y": 0,
              "width": 22,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Code"
            },
            {
              "kind": "data",
              "name": "Description",
              "x": 32,
              "y": 0,
              "width": 70,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Description"
            },
            {
              "kind": "data",
              "name": "Quantity",
              "x": 102,
              "y": 0,
              "width": 18,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Quantity",
              "format": "#,##0.###",
              "align": "right"
            },
            {
              "kind": "data",
              "name": "UnitPrice",
              "x": 120,
              "y": 0,
              "width": 20,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "UnitPrice_LCY",
              "format": "#,##0.00",
              "align": "right"
            },
            {
              "kind": "data",
              "name": "LineDiscount",
              "x": 140,
              "y": 0,
              "width": 14,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "LineDiscount",
              "format": "0.00",
              "align": "right"
            },
            {
              "kind": "data",
              "name": "TotalValue",
              "x": 154,
              "y": 0,
              "width": 26,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "TotalValue_LCY",
              "format": "#,##0.00",
              "align": "right"
            }
          ]
        },
        {
          "kind": "summary",
          "name": "Totals",
          "height": 26,
          "view": "dscHeader",
          "elements": [
            {
              "kind": "line",
              "name": "TotalRule",
              "x": 0,
              "y": 1,
              "width": 180,
              "height": 0,
              "lineWidth": 0.8
            },
            {
              "kind": "text",
              "name": "NetLabel",
              "x": 100,
              "y": 3,
              "width": 54,
              "height": 6,
              "text": "Данъчна основа:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "Net",
              "x": 154,
              "y": 3,
              "width": 26,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "TotalValue_LCY",
              "view": "dscHeader",
              "format": "#,##0.00",
              "align": "right"
            },
            {
              "kind": "text",
              "name": "VatLabel",
              "x": 100,
              "y": 9,
              "width": 54,
              "height": 6,
              "text": "ДДС:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "Vat",
              "x": 154,
              "y": 9,
              "width": 26,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "VATAmount_LCY",
              "view": "dscHeader",
              "format": "#,##0.00",
              "align": "right"
            },
            {
              "kind": "text",
              "name": "TotalLabel",
              "x": 100,
              "y": 15,
              "width": 54,
              "height": 7,
              "text": "Сума за плащане:",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "Total",
              "x": 154,
              "y": 15,
              "width": 26,
              "height": 7,
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              },
              "field": "TotalVAT_LCY",
              "view": "dscHeader",
              "format": "#,##0.00",
              "align": "right"
            }
          ]
        },
        {
          "kind": "pageFooter",
          "name": "Footer",
          "height": 8,
          "elements": [
            {
              "kind": "text",
              "name": "PrintedByLabel",
              "x": 0,
              "y": 1,
              "width": 30,
              "height": 6,
              "text": "Съставил:",
              "font": {
                "name": "DejaVu Sans",
                "size": 8,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "PrintedBy",
              "x": 30,
              "y": 1,
              "width": 100,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 8,
                "bold": false
              },
              "param": "SYS_PRINTED_BY"
            },
            {
              "kind": "data",
              "name": "Page",
              "x": 140,
              "y": 1,
              "width": 40,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 8,
                "bold": false
              },
              "expr": "page",
              "align": "right"
            }
          ]
        }
      ]
    }
  ]
}' AS BLOB)),
    (10121, 10121, 'Фактура', 10120, '2', NULL, 0, 0, 1,
CAST('{
  "format": "corvan-print-form",
  "version": 1,
  "name": "Фактура",
  "reports": [
    {
      "name": "Invoice",
      "description": "dscHeader;;10124;;##dscLines;;10125;;",
      "page": {
        "size": "A4",
        "orientation": "portrait",
        "margins": [
          15,
          15,
          15,
          15
        ]
      },
      "bands": [
        {
          "kind": "title",
          "name": "Heading",
          "height": 58,
          "view": "dscHeader",
          "elements": [
            {
              "kind": "text",
              "name": "Title",
              "x": 0,
              "y": 0,
              "width": 110,
              "height": 10,
              "text": "ФАКТУРА",
              "font": {
                "name": "DejaVu Sans",
                "size": 18,
                "bold": true
              }
            },
            {
              "kind": "text",
              "name": "NoLabel",
              "x": 110,
              "y": 0,
              "width": 25,
              "height": 7,
              "text": "Номер:",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "DocumentNo",
              "x": 135,
              "y": 0,
              "width": 45,
              "height": 7,
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": false
              },
              "field": "DocumentNo",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "DateLabel",
              "x": 110,
              "y": 8,
              "width": 25,
              "height": 7,
              "text": "Дата:",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "DocumentDate",
              "x": 135,
              "y": 8,
              "width": 45,
              "height": 7,
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": false
              },
              "field": "DocumentDate",
              "view": "dscHeader",
              "format": "dd.mm.yyyy"
            },
            {
              "kind": "text",
              "name": "Original",
              "x": 0,
              "y": 12,
              "width": 100,
              "height": 7,
              "text": "Оригинал",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": false
              }
            },
            {
              "kind": "line",
              "name": "Rule",
              "x": 0,
              "y": 21,
              "width": 180,
              "height": 0,
              "lineWidth": 1
            },
            {
              "kind": "text",
              "name": "ClientLabel",
              "x": 0,
              "y": 24,
              "width": 35,
              "height": 7,
              "text": "Получател:",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "ClientName",
              "x": 35,
              "y": 24,
              "width": 145,
              "height": 7,
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              },
              "field": "N_Contragent_Name",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "CodeLabel",
              "x": 0,
              "y": 31,
              "width": 35,
              "height": 6,
              "text": "Код:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "ClientCode",
              "x": 35,
              "y": 31,
              "width": 60,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "N_Contragent_Code",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "BulstatLabel",
              "x": 95,
              "y": 31,
              "width": 25,
              "height": 6,
              "text": "ЕИК:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "ClientBulstat",
              "x": 120,
              "y": 31,
              "width": 60,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "N_Contragent_BulStat",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "AddressLabel",
              "x": 0,
              "y": 37,
              "width": 35,
              "height": 6,
              "text": "Адрес:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "ClientCity",
              "x": 35,
              "y": 37,
              "width": 40,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "N_Contragent_City",
              "view": "dscHeader"
            },
            {
              "kind": "data",
              "name": "ClientAddress",
              "x": 75,
              "y": 37,
              "width": 105,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "N_Contragent_Address",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "PayLabel",
              "x": 0,
              "y": 43,
              "width": 35,
              "height": 6,
              "text": "Плащане:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "PayMethod",
              "x": 35,
              "y": 43,
              "width": 60,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "PayMethod_Id",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "CurrencyLabel",
              "x": 95,
              "y": 43,
              "width": 25,
              "height": 6,
              "text": "Валута:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "Currency",
              "x": 120,
              "y": 43,
              "width": 60,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Currency_Id",
              "view": "dscHeader"
            },
            {
              "kind": "text",
              "name": "HeadNo",
              "x": 0,
              "y": 51,
              "width": 10,
              "height": 6,
              "text": "№",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "text",
              "name": "HeadCode",
              "x": 10,
              "y": 51,
              "width": 22,
              "height": 6,
              "text": "Код",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "text",
              "name": "HeadDescr",
              "x": 32,
              "y": 51,
              "width": 70,
              "height": 6,
              "text": "Описание",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "text",
              "name": "HeadQty",
              "x": 102,
              "y": 51,
              "width": 18,
              "height": 6,
              "text": "К-во",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              },
              "align": "right"
            },
            {
              "kind": "text",
              "name": "HeadPrice",
              "x": 120,
              "y": 51,
              "width": 20,
              "height": 6,
              "text": "Цена",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              },
              "align": "right"
            },
            {
              "kind": "text",
              "name": "HeadDisc",
              "x": 140,
              "y": 51,
              "width": 14,
              "height": 6,
              "text": "Отст.%",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              },
              "align": "right"
            },
            {
              "kind": "text",
              "name": "HeadValue",
              "x": 154,
              "y": 51,
              "width": 26,
              "height": 6,
              "text": "Стойност",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              },
              "align": "right"
            }
          ]
        },
        {
          "kind": "detail",
          "name": "Line",
          "height": 7,
          "view": "dscLines",
          "elements": [
            {
              "kind": "data",
              "name": "Line_No",
              "x": 0,
              "y": 0,
              "width": 10,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Line_No",
              "format": "0"
            },
            {
              "kind": "data",
              "name": "Code",
              "x": 10,
              "y": 0,
              "width": 22,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Code"
            },
            {
              "kind": "data",
              "name": "Description",
              "x": 32,
              "y": 0,
              "width": 70,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Description"
            },
            {
              "kind": "data",
              "name": "Quantity",
              "x": 102,
              "y": 0,
              "width": 18,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "Quantity",
              "format": "#,##0.###",
              "align": "right"
            },
            {
              "kind": "data",
              "name": "UnitPrice",
              "x": 120,
              "y": 0,
              "width": 20,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "UnitPrice_LCY",
              "format": "#,##0.00",
              "align": "right"
            },
            {
              "kind": "data",
              "name": "LineDiscount",
              "x": 140,
              "y": 0,
              "width": 14,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "LineDiscount",
              "format": "0.00",
              "align": "right"
            },
            {
              "kind": "data",
              "name": "TotalValue",
              "x": 154,
              "y": 0,
              "width": 26,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "TotalValue_LCY",
              "format": "#,##0.00",
              "align": "right"
            }
          ]
        },
        {
          "kind": "summary",
          "name": "Totals",
          "height": 26,
          "view": "dscHeader",
          "elements": [
            {
              "kind": "line",
              "name": "TotalRule",
              "x": 0,
              "y": 1,
              "width": 180,
              "height": 0,
              "lineWidth": 0.8
            },
            {
              "kind": "text",
              "name": "NetLabel",
              "x": 100,
              "y": 3,
              "width": 54,
              "height": 6,
              "text": "Данъчна основа:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "Net",
              "x": 154,
              "y": 3,
              "width": 26,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "TotalValue_LCY",
              "view": "dscHeader",
              "format": "#,##0.00",
              "align": "right"
            },
            {
              "kind": "text",
              "name": "VatLabel",
              "x": 100,
              "y": 9,
              "width": 54,
              "height": 6,
              "text": "ДДС:",
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "Vat",
              "x": 154,
              "y": 9,
              "width": 26,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 9,
                "bold": false
              },
              "field": "VATAmount_LCY",
              "view": "dscHeader",
              "format": "#,##0.00",
              "align": "right"
            },
            {
              "kind": "text",
              "name": "TotalLabel",
              "x": 100,
              "y": 15,
              "width": 54,
              "height": 7,
              "text": "Сума за плащане:",
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              }
            },
            {
              "kind": "data",
              "name": "Total",
              "x": 154,
              "y": 15,
              "width": 26,
              "height": 7,
              "font": {
                "name": "DejaVu Sans",
                "size": 10,
                "bold": true
              },
              "field": "TotalVAT_LCY",
              "view": "dscHeader",
              "format": "#,##0.00",
              "align": "right"
            }
          ]
        },
        {
          "kind": "pageFooter",
          "name": "Footer",
          "height": 8,
          "elements": [
            {
              "kind": "text",
              "name": "PrintedByLabel",
              "x": 0,
              "y": 1,
              "width": 30,
              "height": 6,
              "text": "Съставил:",
              "font": {
                "name": "DejaVu Sans",
                "size": 8,
                "bold": false
              }
            },
            {
              "kind": "data",
              "name": "PrintedBy",
              "x": 30,
              "y": 1,
              "width": 100,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 8,
                "bold": false
              },
              "param": "SYS_PRINTED_BY"
            },
            {
              "kind": "data",
              "name": "Page",
              "x": 140,
              "y": 1,
              "width": 40,
              "height": 6,
              "font": {
                "name": "DejaVu Sans",
                "size": 8,
                "bold": false
              },
              "expr": "page",
              "align": "right"
            }
          ]
        }
      ]
    }
  ]
}' AS BLOB));
