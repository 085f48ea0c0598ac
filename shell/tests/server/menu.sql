-- The menu and favourites the shell's tests of the main window read, loaded after the packages' server data in
-- place of theirs: two folders of the nomenclatures area with the item list (400), the contragent list (410) and
-- card (411), and the demo user's two favourites. A node or favourite a package adds changes nothing here.
DELETE FROM S_TreeView;
DELETE FROM S_FavoritesTree;

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (99040, 0, 4, 0, 'Артикули и цени', 'Items and prices', 0),
    (99041, 99040, 4, 400, 'Артикули', 'Items', 0),
    (99045, 0, 4, 0, 'Контрагенти', 'Contragents', 1),
    (99046, 99045, 4, 410, 'Контрагенти', 'Contragents', 0),
    (99047, 99045, 4, 411, 'Карта на контрагент', 'Contragent card', 1);

INSERT INTO S_FavoritesTree (Comp_Id, User_Id, FormID, Caption, SubIndex) VALUES
    ('1', 'DEMO', 400, 'Артикули', 0),
    ('1', 'DEMO', 410, 'Контрагенти', 1);
