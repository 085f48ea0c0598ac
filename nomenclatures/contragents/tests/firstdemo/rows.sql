-- The tests written over the first seven demo contragents take the generated ones out again (with their entries,
-- addresses and purposes), so their lists, sums and print runs stay those of the seven.
DELETE FROM G_ContragentEntryDetail WHERE Contragent_Id LIKE 'G_-____';
DELETE FROM G_ContragentEntry WHERE Contragent_Id LIKE 'G_-____';
DELETE FROM N_DeliveryAddress WHERE Contragent_Id LIKE 'G_-____';
DELETE FROM N_CntrCollectionReason WHERE Contragent_Id LIKE 'G_-____';
DELETE FROM N_Contragent WHERE Id LIKE 'G_-____';
