/* garo demo data: a small car-repair workshop in Piaseczno near Warsaw.
   Loaded after schema.sql by db/create-db (through garodb, whose connection speaks UTF-8; the
   texts below are UTF-8 and are stored as WIN1250).

   Keys the configuration relies on:
     kontrahenci.K_ID = 1      the workshop itself (k_ua_id = 1)
     stawki_vat.SVAT_ID = 1    "23%", default rate of new catalogue items (stawka_vat = 1)
     jednostki_miary.JM_ID = 1 "szt.", default unit of new catalogue items (jednostka_miary = 1)

   Every row is inserted with an explicit key and with its values in the column order of
   schema.sql (named above each table); the generators are set to the highest keys at the
   end, so rows added by the program continue after them. */

/* ---- kontrahenci. 1 is the workshop's own company record (seller on invoices).
   Customers: private persons 2, 3, 5, 7, 9, 10, 12, 14 and businesses 4, 6, 8, 11, 13;
   discounts: 3 and 11 get 5 %, 4 and 12 get 10 %. Suppliers 15, 16; producers 17-20. */
/* Columns: K_ID, K_FIRMA, K_NAZWA, K_IMIE, K_NAZWISKO, K_NIP, K_NIP_UE, K_PESEL, K_TEL,
   K_TEL_KOM, K_EMAIL, K_WWW, K_MIEJSCOWOSC, K_ULICA, K_NR_DOMU, K_NR_LOKALU, K_KOD_POCZTOWY,
   K_POCZTA, K_F_KLIENT, K_F_DOSTAWCA, K_RABAT_PROCENT, K_BANK, K_BANK_RACHUNEK, K_FAX,
   K_F_PRZEDSIEBIORCA, K_F_PRODUCENT, K_KRAJ */
INSERT INTO kontrahenci VALUES (1, 'Auto Serwis GARO Marek Wiśniewski', 'Auto Serwis GARO',
    'Marek', 'Wiśniewski', '1230834519', 'PL1230834519', NULL, '22 756 41 20', '601 482 935',
    'biuro@garo-serwis.pl', 'www.garo-serwis.pl', 'Piaseczno', 'Puławska', '38', NULL, '05-500',
    'Piaseczno', 0, 0, 0, 'PKO Bank Polski S.A.', '55 1020 1039 0000 2702 0123 4567',
    '22 756 41 21', 1, 0, NULL);

INSERT INTO kontrahenci VALUES (2, 'Anna Nowak', 'Nowak Anna', 'Anna', 'Nowak', NULL, NULL,
    '85031215643', NULL, '604 318 772', NULL, NULL, 'Piaseczno', 'Kościuszki', '12', '4', '05-500',
    'Piaseczno', 1, 0, 0, NULL, NULL, NULL, 0, 0, NULL);
INSERT INTO kontrahenci VALUES (3, 'Tomasz Zieliński', 'Zieliński Tomasz', 'Tomasz', 'Zieliński',
    NULL, NULL, NULL, NULL, '509 221 634', NULL, NULL, 'Warszawa', 'Grójecka', '105', '17',
    '02-365', 'Warszawa', 1, 0, 5, NULL, NULL, NULL, 0, 0, NULL);
INSERT INTO kontrahenci VALUES (4, 'Transport Drogowy Kaczmarek Sp. j.', 'Transport Kaczmarek',
    'Henryk', 'Kaczmarek', '1230597189', 'PL1230597189', NULL, '22 727 30 15', '602 745 118',
    'biuro@kaczmarek-transport.pl', 'www.kaczmarek-transport.pl', 'Góra Kalwaria', 'Pijarska',
    '44', NULL, '05-530', 'Góra Kalwaria', 1, 0, 10, 'Bank Pekao S.A.',
    '62 1240 6159 1111 0010 9876 5432', '22 727 30 16', 1, 0, NULL);
INSERT INTO kontrahenci VALUES (5, 'Katarzyna Wójcik', 'Wójcik Katarzyna', 'Katarzyna', 'Wójcik',
    NULL, NULL, '77092307182', NULL, '693 410 257', NULL, NULL, 'Konstancin-Jeziorna',
    'Piaseczyńska', '27', NULL, '05-520', 'Konstancin-Jeziorna', 1, 0, 0, NULL, NULL, NULL, 0,
    0, NULL);
INSERT INTO kontrahenci VALUES (6, 'Piekarnia Złoty Kłos Sp. z o.o.', 'Piekarnia Złoty Kłos',
    'Stanisław', 'Olszewski', '7971802295', NULL, NULL, '48 664 21 90', '698 002 314',
    'zamowienia@zlotyklos.pl', NULL, 'Grójec', 'Mogielnicka', '8', NULL, '05-600', 'Grójec', 1, 0,
    0, 'Bank Spółdzielczy w Grójcu', '26 9116 0014 2001 0000 1234 5678', NULL, 1, 0, NULL);
INSERT INTO kontrahenci VALUES (7, 'Grzegorz Lewandowski', 'Lewandowski Grzegorz', 'Grzegorz',
    'Lewandowski', NULL, NULL, '64021784130', NULL, '600 915 442', NULL, NULL, 'Lesznowola',
    'Szkolna', '15', NULL, '05-506', 'Lesznowola', 1, 0, 0, NULL, NULL, NULL, 0, 0, NULL);
INSERT INTO kontrahenci VALUES (8, 'Kancelaria Adwokacka Adwokat Joanna Mazur',
    'Kancelaria J. Mazur', 'Joanna', 'Mazur', '9512304765', NULL, NULL, '22 646 18 70',
    '501 733 206', 'kancelaria@mazur-adwokat.pl', 'www.mazur-adwokat.pl', 'Warszawa', 'Rakowiecka',
    '36', '12', '02-532', 'Warszawa', 1, 0, 0, 'mBank S.A.', '28 1140 2020 0000 3456 1209 8765',
    NULL, 1, 0, NULL);
INSERT INTO kontrahenci VALUES (9, 'Paweł Szymański', 'Szymański Paweł', 'Paweł', 'Szymański',
    NULL, NULL, NULL, NULL, '517 640 389', NULL, NULL, 'Piaseczno', 'Sienkiewicza', '9', '2',
    '05-500', 'Piaseczno', 1, 0, 0, NULL, NULL, NULL, 0, 0, NULL);
INSERT INTO kontrahenci VALUES (10, 'Małgorzata Dąbrowska', 'Dąbrowska Małgorzata', 'Małgorzata',
    'Dąbrowska', NULL, NULL, '92110543627', '22 711 05 48', '668 124 905', NULL, NULL,
    'Józefosław', 'Julianowska', '67', NULL, '05-509', 'Piaseczno', 1, 0, 0, NULL, NULL, NULL, 0,
    0, NULL);
INSERT INTO kontrahenci VALUES (11, 'Biuro Rachunkowe Bilans s.c. Ewa i Adam Kowalczyk',
    'BR Bilans s.c.', 'Ewa', 'Kowalczyk', '1231267809', NULL, NULL, '22 757 90 33', '606 271 480',
    'biuro@bilans-piaseczno.pl', NULL, 'Piaseczno', 'Kościelna', '21', '3', '05-500', 'Piaseczno',
    1, 0, 5, 'ING Bank Śląski S.A.', '48 1050 1171 1000 0090 2134 5678', NULL, 1, 0, NULL);
INSERT INTO kontrahenci VALUES (12, 'Krzysztof Jankowski', 'Jankowski Krzysztof', 'Krzysztof',
    'Jankowski', NULL, NULL, '88123004578', NULL, '692 580 317', NULL, NULL, 'Tarczyn',
    'Warszawska', '52', NULL, '05-555', 'Tarczyn', 1, 0, 10, NULL, NULL, NULL, 0, 0, NULL);
INSERT INTO kontrahenci VALUES (13, 'Gospodarstwo Ogrodnicze Zielony Zakątek Piotr Król',
    'Zielony Zakątek', 'Piotr', 'Król', '1231739059', 'PL1231739059', NULL, '22 736 42 18',
    '603 118 954', 'sklep@zielonyzakatek.pl', 'www.zielonyzakatek.pl', 'Prażmów', 'Główna', '47',
    NULL, '05-505', 'Prażmów', 1, 0, 0, 'Bank Spółdzielczy w Tarczynie',
    '65 8011 0011 2002 0000 8765 4321', NULL, 1, 0, NULL);
INSERT INTO kontrahenci VALUES (14, 'Michał Pietrzak', 'Pietrzak Michał', 'Michał', 'Pietrzak',
    NULL, NULL, '01240715295', NULL, '727 390 114', NULL, NULL, 'Piaseczno', 'Jana Pawła II', '30',
    '15', '05-500', 'Piaseczno', 1, 0, 0, NULL, NULL, NULL, 0, 0, NULL);

INSERT INTO kontrahenci VALUES (15, 'AutoPart Hurtownia Części Samochodowych Sp. z o.o.',
    'AutoPart', 'Rafał', 'Górski', '5213349083', NULL, NULL, '22 863 40 00', '609 447 215',
    'zamowienia@autopart-hurt.pl', 'www.autopart-hurt.pl', 'Warszawa', 'Łopuszańska', '38', NULL,
    '02-232', 'Warszawa', 0, 1, 0, 'Santander Bank Polska S.A.',
    '88 1090 1014 4000 0712 2345 6789', '22 863 40 01', 1, 0, NULL);
INSERT INTO kontrahenci VALUES (16, 'Lubrex s.c. Hurtownia Olejów i Smarów', 'Lubrex', 'Wojciech',
    'Baran', '7962804171', NULL, NULL, '48 362 15 77', '512 904 336', 'handel@lubrex.pl', NULL,
    'Radom', 'Kielecka', '112', NULL, '26-600', 'Radom', 0, 1, 0, 'Bank Pekao S.A.',
    '34 1240 3262 1111 0010 1234 5987', NULL, 1, 0, NULL);
INSERT INTO kontrahenci VALUES (17, 'Robert Bosch Sp. z o.o.', 'Bosch', 'Jarosław', 'Nowicki',
    NULL, NULL, NULL, NULL, NULL, NULL, 'www.bosch.pl', 'Warszawa', NULL, NULL, NULL, NULL,
    'Warszawa', 0, 0, 0, NULL, NULL, NULL, 1, 1, NULL);
INSERT INTO kontrahenci VALUES (18, 'Castrol Lubricants', 'Castrol', 'Iwona', 'Sikora', NULL, NULL,
    NULL, NULL, NULL, NULL, 'www.castrol.com', NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL,
    NULL, NULL, 1, 1, NULL);
INSERT INTO kontrahenci VALUES (19, 'Gates Corporation', 'Gates', 'Marcin', 'Wieczorek', NULL,
    NULL, NULL, NULL, NULL, NULL, 'www.gates.com', NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0,
    NULL, NULL, NULL, 1, 1, NULL);
INSERT INTO kontrahenci VALUES (20, 'OSRAM GmbH', 'Osram', 'Beata', 'Zawadzka', NULL, NULL, NULL,
    NULL, NULL, NULL, 'www.osram.com', NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, NULL,
    NULL, 1, 1, NULL);

/* ---- marki: vehicle brands. */
/* Columns: M_ID, M_NAZWA */
INSERT INTO marki VALUES (1, 'Volkswagen');
INSERT INTO marki VALUES (2, 'Opel');
INSERT INTO marki VALUES (3, 'Ford');
INSERT INTO marki VALUES (4, 'Škoda');
INSERT INTO marki VALUES (5, 'Toyota');
INSERT INTO marki VALUES (6, 'Fiat');
INSERT INTO marki VALUES (7, 'Renault');
INSERT INTO marki VALUES (8, 'Audi');
INSERT INTO marki VALUES (9, 'BMW');
INSERT INTO marki VALUES (10, 'Peugeot');
INSERT INTO marki VALUES (11, 'Citroën');
INSERT INTO marki VALUES (12, 'Kia');
INSERT INTO marki VALUES (13, 'Hyundai');
INSERT INTO marki VALUES (14, 'Dacia');
INSERT INTO marki VALUES (15, 'Mercedes-Benz');
INSERT INTO marki VALUES (16, 'Iveco');

/* ---- pojazdy; 3, 4 and 6 are lorries (delivery vans). */
/* Columns: P_ID, P_NR_REJ, P_K_ID, P_M_ID, P_MODEL, P_SILNIK, P_ROK_PROD, P_NR_NADWOZIA,
   P_NR_SILNIKA, P_F_CIEZAROWY */
INSERT INTO pojazdy VALUES (1, 'WPI 4K721', 2, 1, 'Golf V', '1.9 TDI', 2007, 'WVWZZZ1KZ7W184523',
    'BKC 512874', 0);
INSERT INTO pojazdy VALUES (2, 'WA 58213', 3, 2, 'Astra H', '1.6 16V', 2009, 'W0L0AHL4895061287',
    'Z16XER 20LR4471', 0);
INSERT INTO pojazdy VALUES (3, 'WPI 52318', 4, 16, 'Daily 35C15', '3.0 HPI', 2012,
    'ZCFC35A0005842117', 'F1CE0481F 2271934', 1);
INSERT INTO pojazdy VALUES (4, 'WPI 2975F', 4, 15, 'Sprinter 316 CDI', '2.1 CDI', 2016,
    'WDB9066351S984311', '651956 30784512', 1);
INSERT INTO pojazdy VALUES (5, 'WPI 6S104', 5, 5, 'Yaris', '1.33 VVT-i', 2012, 'VNKKG96340A215873',
    '1NR 0843921', 0);
INSERT INTO pojazdy VALUES (6, 'WGR 7H042', 6, 6, 'Ducato', '2.3 MultiJet', 2014,
    'ZFA25000002733914', 'F1AE3481D 4415208', 1);
INSERT INTO pojazdy VALUES (7, 'WPI 8M250', 7, 4, 'Octavia III', '1.6 TDI', 2015,
    'TMBAC7NE5F0213489', 'CLH 338127', 0);
INSERT INTO pojazdy VALUES (8, 'WX 4271C', 8, 8, 'A4 B8', '2.0 TDI', 2011, 'WAUZZZ8K7BA104962',
    'CAG 247713', 0);
INSERT INTO pojazdy VALUES (9, 'WPI 3L095', 9, 3, 'Focus II', '1.6 Ti-VCT', 2010,
    'WF0SXXGCDSAR41257', 'HXDA AR41257', 0);
INSERT INTO pojazdy VALUES (10, 'WPI 9N306', 10, 5, 'Corolla', '1.6 Valvematic', 2019,
    'SB1K93BE10E043518', '1ZR 1847230', 0);
INSERT INTO pojazdy VALUES (11, 'WPI 4C883', 11, 10, '308', '1.6 HDi', 2012, 'VF34C9HR8CS102745',
    '9HR 3012457', 0);
INSERT INTO pojazdy VALUES (12, 'WPI 1R772', 12, 9, '320d E90', '2.0 d', 2009, 'WBAPN71010A615283',
    'N47D20A 18340976', 0);
INSERT INTO pojazdy VALUES (13, 'WGR 5H311', 13, 7, 'Kangoo', '1.5 dCi', 2016, 'VF1KW0BB555123890',
    'K9K 608 D147621', 0);
INSERT INTO pojazdy VALUES (14, 'KR 7G215', 14, 12, 'Ceed', '1.4 CVVT', 2017, 'U5YHM513AHL362074',
    'G4FA GH512876', 0);
INSERT INTO pojazdy VALUES (15, 'WPI 6W108', 11, 1, 'Passat B7', '2.0 TDI', 2013,
    'WVWZZZ3CZDE087341', 'CFF 442619', 0);
INSERT INTO pojazdy VALUES (16, 'WPI 30417', 13, 14, 'Duster', '1.5 dCi', 2018,
    'UU1HSDAG559384127', 'K9K 872 R018453', 0);

/* ---- jednostki_miary; 1 is the default unit of new catalogue items. */
/* Columns: JM_ID, JM_SKROT, JM_NAZWA */
INSERT INTO jednostki_miary VALUES (1, 'szt.', 'sztuka');
INSERT INTO jednostki_miary VALUES (2, 'l', 'litr');
INSERT INTO jednostki_miary VALUES (3, 'kpl.', 'komplet');
INSERT INTO jednostki_miary VALUES (4, 'rbh', 'roboczogodzina');
INSERT INTO jednostki_miary VALUES (5, 'm', 'metr');
INSERT INTO jednostki_miary VALUES (6, 'kg', 'kilogram');

/* ---- stawki_vat, rates as fractions; 1 is the default rate of new catalogue items. */
/* Columns: SVAT_ID, SVAT_KOD, SVAT_WARTOSC */
INSERT INTO stawki_vat VALUES (1, '23%', 0.23);
INSERT INTO stawki_vat VALUES (2, '8%', 0.08);
INSERT INTO stawki_vat VALUES (3, '5%', 0.05);
INSERT INTO stawki_vat VALUES (4, '0%', 0);
INSERT INTO stawki_vat VALUES (5, 'zw', 0);
INSERT INTO stawki_vat VALUES (6, 'np', 0);

/* ---- mechanicy; 5 has retired (still named on an old order) and gets no new tasks. */
/* Columns: MCH_ID, MCH_IMIE, MCH_NAZWISKO, MCH_F_AKTYWNY */
INSERT INTO mechanicy VALUES (1, 'Robert', 'Kamiński', 1);
INSERT INTO mechanicy VALUES (2, 'Łukasz', 'Zając', 1);
INSERT INTO mechanicy VALUES (3, 'Dariusz', 'Pawłowski', 1);
INSERT INTO mechanicy VALUES (4, 'Sebastian', 'Michalski', 1);
INSERT INTO mechanicy VALUES (5, 'Andrzej', 'Grabowski', 0);

/* ---- punkty_uslugowe: service points. */
/* Columns: PUS_ID, PUS_NAZWA */
INSERT INTO punkty_uslugowe VALUES (1, 'Stanowisko 1');
INSERT INTO punkty_uslugowe VALUES (2, 'Stanowisko 2');
INSERT INTO punkty_uslugowe VALUES (3, 'Podnośnik');
INSERT INTO punkty_uslugowe VALUES (4, 'Diagnostyka');

/* ---- asortyment: materials and parts 1-23 (net prices in PLN), service activities 24-39
   priced per job or per man-hour ("rbh"), all at 23 % VAT; then the few items at other
   rates: waste disposal 40 at 8 %, the battery deposit 41 not subject to VAT, the service
   book 42 at 5 %. */
/* Columns: A_ID, A_NAZWA, A_KOD, A_EAN13, A_F_USLUGA, A_JM_ID, A_CENA, A_K_PRODUCENT_ID,
   A_K_DOSTAWCA_ID, A_OPIS, A_SVAT_ID, A_F_GTU07 */
INSERT INTO asortyment VALUES (1, 'Filtr oleju Bosch 0 451 103 336', 'BO-0451103336',
    '3165143003367', 0, 1, 24.39, 17, 15, NULL, 1, 0);
INSERT INTO asortyment VALUES (2, 'Filtr powietrza Bosch F 026 400 005', 'BO-F026400005',
    '4047024400054', 0, 1, 41.46, 17, 15, NULL, 1, 0);
INSERT INTO asortyment VALUES (3, 'Filtr kabinowy Bosch 1 987 432 120', 'BO-1987432120',
    '3165143321201', 0, 1, 35.77, 17, 15, 'Filtr przeciwpyłkowy', 1, 0);
INSERT INTO asortyment VALUES (4, 'Filtr paliwa Bosch F 026 402 081', 'BO-F026402081',
    '4047024020818', 0, 1, 68.29, 17, 15, 'Diesel', 1, 0);
INSERT INTO asortyment VALUES (5, 'Olej silnikowy Castrol EDGE 5W-30 LL', 'CA-EDGE-5W30',
    '4008177153013', 0, 2, 52.85, 18, 16, 'Sprzedaż z beczki 208 l, cena za litr', 1, 0);
INSERT INTO asortyment VALUES (6, 'Olej silnikowy Castrol GTX 10W-40', 'CA-GTX-10W40',
    '4008177104015', 0, 2, 29.27, 18, 16, 'Sprzedaż z beczki, cena za litr', 1, 0);
INSERT INTO asortyment VALUES (7, 'Olej przekładniowy Castrol Syntrans 75W-90', 'CA-SYN-75W90',
    '4008177759017', 0, 2, 39.84, 18, 16, NULL, 1, 0);
INSERT INTO asortyment VALUES (8, 'Klocki hamulcowe przód Bosch 0 986 494 104', 'BO-0986494104',
    '3165143941041', 0, 3, 154.47, 17, 15, NULL, 1, 1);
INSERT INTO asortyment VALUES (9, 'Klocki hamulcowe tył Bosch 0 986 494 163', 'BO-0986494163',
    '3165143941638', 0, 3, 113.82, 17, 15, NULL, 1, 1);
INSERT INTO asortyment VALUES (10, 'Tarcza hamulcowa przód wentylowana 288 mm', 'TH-288-W',
    '5907120028813', 0, 1, 138.21, NULL, 15, NULL, 1, 1);
INSERT INTO asortyment VALUES (11, 'Świeca zapłonowa Bosch FR7DC+', 'BO-FR7DC', '3165143007129', 0,
    1, 17.8862, 17, 15, NULL, 1, 0);
INSERT INTO asortyment VALUES (12, 'Pióra wycieraczek Bosch Aerotwin A979S', 'BO-A979S',
    '3165143797907', 0, 3, 121.95, 17, 15, 'Komplet 600/475 mm', 1, 0);
INSERT INTO asortyment VALUES (13, 'Żarówka H7 12V 55W Osram Night Breaker', 'OS-H7-NBL',
    '4052899144576', 0, 1, 29.2683, 20, 15, NULL, 1, 0);
INSERT INTO asortyment VALUES (14, 'Żarówka W5W 12V 5W Osram', 'OS-W5W', '4008321025876', 0, 1,
    1.626, 20, 15, NULL, 1, 0);
INSERT INTO asortyment VALUES (15, 'Zestaw rozrządu z pompą wody Gates KP15598XS', 'GA-KP15598XS',
    '5414465155987', 0, 3, 589.43, 19, 15, 'VW/Audi/Škoda 1.9 TDI', 1, 0);
INSERT INTO asortyment VALUES (16, 'Pasek wielorowkowy Gates 6PK1070', 'GA-6PK1070',
    '5414465610707', 0, 1, 56.91, 19, 15, NULL, 1, 0);
INSERT INTO asortyment VALUES (17, 'Płyn chłodniczy G12 gotowy do użycia', 'PC-G12',
    '5907121001259', 0, 2, 9.7561, NULL, 16, NULL, 1, 0);
INSERT INTO asortyment VALUES (18, 'Płyn hamulcowy DOT4 0,5 l', 'PH-DOT4-05', '5907121004083', 0,
    1, 18.6992, NULL, 16, NULL, 1, 0);
INSERT INTO asortyment VALUES (19, 'Płyn do spryskiwaczy zimowy -22°C', 'PS-ZIMA', '5907121002249',
    0, 2, 3.252, NULL, 16, NULL, 1, 0);
INSERT INTO asortyment VALUES (20, 'Akumulator Bosch S4 12V 60Ah 540A', 'BO-S4005',
    '4047024005600', 0, 1, 349.59, 17, 15, 'Przy wymianie kaucja za zużyty akumulator', 1, 0);
INSERT INTO asortyment VALUES (21, 'Amortyzator przedni gazowy', 'AM-PRZ-G', '5907122003115', 0, 1,
    219.51, NULL, 15, NULL, 1, 1);
INSERT INTO asortyment VALUES (22, 'Przewód paliwowy 8 mm', 'PP-8MM', NULL, 0, 5, 12.2, NULL, 15,
    'Sprzedaż na metry', 1, 0);
INSERT INTO asortyment VALUES (23, 'Smar do łożysk ŁT-43', 'SM-LT43', '5907123004319', 0, 6, 28.46,
    NULL, 16, NULL, 1, 0);

INSERT INTO asortyment VALUES (24, 'Wymiana oleju silnikowego i filtra', 'US-OLEJ', NULL, 1, 1, 60,
    NULL, NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (25, 'Wymiana klocków hamulcowych (oś)', 'US-KLOCKI', NULL, 1, 1,
    100, NULL, NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (26, 'Wymiana tarcz i klocków hamulcowych (oś)', 'US-TARCZE', NULL,
    1, 1, 180, NULL, NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (27, 'Geometria kół (ustawienie zbieżności)', 'US-GEOMETRIA', NULL,
    1, 1, 150, NULL, NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (28, 'Diagnostyka komputerowa', 'US-DIAG', NULL, 1, 1, 100, NULL,
    NULL, 'Odczyt i kasowanie błędów, raport', 1, 0);
INSERT INTO asortyment VALUES (29, 'Wymiana rozrządu z pompą wody', 'US-ROZRZAD', NULL, 1, 4, 150,
    NULL, NULL, 'Czas wg katalogu producenta', 1, 0);
INSERT INTO asortyment VALUES (30, 'Przegląd okresowy', 'US-PRZEGLAD', NULL, 1, 1, 200, NULL, NULL,
    'Wg książki serwisowej pojazdu', 1, 0);
INSERT INTO asortyment VALUES (31, 'Wymiana opon z wyważeniem (4 koła)', 'US-OPONY', NULL, 1, 3,
    120, NULL, NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (32, 'Roboczogodzina mechanika', 'US-RBH', NULL, 1, 4, 150, NULL,
    NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (33, 'Serwis klimatyzacji', 'US-KLIMA', NULL, 1, 1, 250, NULL, NULL,
    'Odgrzybianie, kontrola szczelności, napełnienie', 1, 0);
INSERT INTO asortyment VALUES (34, 'Wymiana filtrów powietrza i kabinowego', 'US-FILTRY', NULL, 1,
    1, 40, NULL, NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (35, 'Wymiana płynu hamulcowego', 'US-PLYN-HAM', NULL, 1, 1, 90,
    NULL, NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (36, 'Wymiana żarówki', 'US-ZAROWKA', NULL, 1, 1, 15, NULL, NULL,
    NULL, 1, 0);
INSERT INTO asortyment VALUES (37, 'Wymiana akumulatora', 'US-AKUMULATOR', NULL, 1, 1, 50, NULL,
    NULL, 'Z zachowaniem pamięci sterowników', 1, 0);
INSERT INTO asortyment VALUES (38, 'Wymiana amortyzatora', 'US-AMORTYZATOR', NULL, 1, 1, 120, NULL,
    NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (39, 'Wymiana paska osprzętu', 'US-PASEK', NULL, 1, 1, 60, NULL,
    NULL, NULL, 1, 0);
INSERT INTO asortyment VALUES (40, 'Utylizacja zużytego oleju i filtrów', 'US-UTYLIZACJA', NULL,
    1, 1, 15, NULL, NULL, 'Odbiór przez firmę z uprawnieniami', 2, 0);
INSERT INTO asortyment VALUES (41, 'Kaucja za zużyty akumulator', 'KAUCJA-AKU', NULL, 0, 1, 30,
    NULL, NULL, 'Zwracana po oddaniu zużytego akumulatora', 6, 0);
INSERT INTO asortyment VALUES (42, 'Książka serwisowa pojazdu', 'KS-SERWIS', '9788393512047', 0,
    1, 19.05, NULL, 15, NULL, 3, 0);

/* ---- zlecenia_warsztatowe. The discount is the owner's (ZW/2025/9, ZW/2026/3 and
   ZW/2026/5: 10 %, ZW/2026/4 and ZW/2026/7: 5 %). ZW/2026/3 has its invoice number reserved
   (no invoice made yet); ZW/2026/4 is open, waiting for parts, with no mechanic yet;
   ZW/2026/7 is open, waiting for the customer's decision. ZW/2026/5 is invoiced, payment by
   transfer within 14 days, with positions at 23 %, 8 % and not subject to VAT; ZW/2026/6 is
   invoiced and paid in cash, with positions at 23 % and 5 %. As on a new order, the invoice
   date, and the payment date of an unpaid order, are the order date unless an invoice was
   made. */
/* Columns: ZW_ID, ZW_NR, ZW_DATA, ZW_TERM_REALIZ, ZW_F_ZAKONCZONE, ZW_F_CZEKA_NA_CZE,
   ZW_F_GWARANCYJNE, ZW_F_JAZDA_PR, ZW_F_FAKTURA, ZW_PRZEGLAD, ZW_AWARIA,
   ZW_F_PRZEGLAD, ZW_F_NIEZGL, ZW_KOSZT_SZAC, ZW_KOSZT_MAX, ZW_OPIS_CZYN, ZW_UWAGI, ZW_MCH_ID,
   ZW_STAN_LICZNIKA, ZW_P_ID, ZW_PLA_TERMIN, ZW_F_ZAPLACONO, ZW_FAKT_DATA, ZW_FAKT_NR,
   ZW_DATA_ZAPLATY, ZW_RABAT_PROCENT, ZW_DATA_SPRZEDAZY, ZW_FORMA_PLATN */
INSERT INTO zlecenia_warsztatowe VALUES (1, 'ZW/2025/7', DATE '2025-11-18', DATE '2025-11-20', 1,
    0, 0, 1, 0, NULL, NULL, '0', 0, 1500, 1800,
    'Wymiana rozrządu z pompą wody i paska osprzętu, uzupełnienie płynu chłodniczego.',
    'Kolejna wymiana rozrządu za 120 000 km lub 5 lat.', 5, 248310, 1, DATE '2025-11-25', 1,
    DATE '2025-11-18', NULL, DATE '2025-11-20', 0, DATE '2025-11-18', 'gotówka');
INSERT INTO zlecenia_warsztatowe VALUES (2, 'ZW/2025/9', DATE '2025-12-09', DATE '2025-12-10', 1,
    0, 0, 1, 0, NULL, 'Bicie kierownicy przy hamowaniu', '0', 0, 800, 900,
    'Wymiana tarcz i klocków hamulcowych osi przedniej, wymiana płynu hamulcowego.', NULL, 2,
    231455, 12, DATE '2025-12-16', 1, DATE '2025-12-09', NULL, DATE '2025-12-10', 10,
    DATE '2025-12-09', 'gotówka');
INSERT INTO zlecenia_warsztatowe VALUES (3, 'ZW/2026/1', DATE '2026-01-14', DATE '2026-01-15', 1,
    0, 0, 0, 0, 'Przegląd okresowy 100 000 km', NULL, '1', 0, 600, 650,
    'Przegląd okresowy wg książki serwisowej: olej, filtry, świece zapłonowe.', NULL, 3, 98760, 5,
    DATE '2026-01-21', 1, DATE '2026-01-14', NULL, DATE '2026-01-15', 0, DATE '2026-01-14',
    'gotówka');
INSERT INTO zlecenia_warsztatowe VALUES (4, 'ZW/2026/2', DATE '2026-06-23', DATE '2026-06-24', 1,
    0, 0, 1, 0, NULL, 'Słabo chłodzi klimatyzacja', '0', 0, 500, 500,
    'Serwis klimatyzacji, wymiana filtra kabinowego, ustawienie geometrii kół.',
    'Samochód ściąga w prawo; po geometrii jazda próbna bez uwag.', 2, 187402, 8,
    DATE '2026-06-30', 1, DATE '2026-06-23', NULL, DATE '2026-06-29', 0, DATE '2026-06-23',
    'przelew');
INSERT INTO zlecenia_warsztatowe VALUES (5, 'ZW/2026/3', DATE '2026-11-03', DATE '2026-11-05', 1,
    0, 0, 1, 1, 'Przegląd co 40 000 km', NULL, '1', 1, 1200, 1500,
    'Przegląd okresowy, wymiana oleju i filtrów, wymiana klocków hamulcowych osi przedniej.',
    'Faktura przelewem, termin 14 dni.', 1, 284117, 3, DATE '2026-11-19', 0, DATE '2026-11-05',
    '3/11/2026', DATE '2026-11-03', 10, DATE '2026-11-05', 'przelew');
INSERT INTO zlecenia_warsztatowe VALUES (6, 'ZW/2026/4', DATE '2026-12-14', DATE '2026-12-18', 0,
    1, 0, 0, 0, NULL, 'Stuki w przednim zawieszeniu', '0', 0, 700, 900,
    'Diagnoza zawieszenia, wymiana przednich amortyzatorów.',
    'Amortyzatory zamówione w AutoPart, dostawa do 17.12. Przed wymianą zadzwonić do klienta.',
    NULL, 176020, 2, DATE '2026-12-21', 0, DATE '2026-12-14', NULL, DATE '2026-12-14', 5,
    DATE '2026-12-14', 'gotówka');
INSERT INTO zlecenia_warsztatowe VALUES (7, 'ZW/2026/5', DATE '2026-12-07', DATE '2026-12-08', 1,
    0, 0, 0, 0, NULL, NULL, '0', 0, 1100, 1300,
    'Wymiana oleju i filtrów, wymiana akumulatora, utylizacja zużytych materiałów.',
    'Faktura przelewem, termin 14 dni. Stary akumulator klient zabrał.', 4, 312540, 4,
    DATE '2026-12-22', 0, DATE '2026-12-08', '1/12/2026', DATE '2026-12-07', 10, DATE '2026-12-08',
    'przelew');
INSERT INTO zlecenia_warsztatowe VALUES (8, 'ZW/2026/6', DATE '2026-12-10', DATE '2026-12-11', 1,
    0, 0, 0, 0, NULL, 'Nie świeci lewy reflektor', '0', 1, 200, 300,
    'Diagnostyka komputerowa, wymiana żarówek świateł mijania, nowa książka serwisowa.', NULL,
    4, 98412, 16, DATE '2026-12-17', 1, DATE '2026-12-11', '2/12/2026', DATE '2026-12-11', 0,
    DATE '2026-12-11', 'gotówka');
INSERT INTO zlecenia_warsztatowe VALUES (9, 'ZW/2026/7', DATE '2026-12-15', DATE '2026-12-17', 0,
    0, 0, 1, 0, NULL, 'Piszczą hamulce przy hamowaniu', '0', 0, 450, 600,
    'Sprawdzenie układu hamulcowego, wymiana klocków osi przedniej.',
    'Klient czeka na wycenę wymiany tarcz; zadzwonić przed dalszą naprawą.', 3, 201334, 2,
    DATE '2026-12-22', 0, DATE '2026-12-15', NULL, DATE '2026-12-15', 5, DATE '2026-12-15',
    'gotówka');

/* ---- zw_pozycje: services first, then parts, numbered per order.
   Net value = price x quantity; discounted net value = (1 - discount/100) x net value. */
/* Columns: ZWP_ID, ZWP_F_USLUGA, ZWP_ZW_ID, ZWP_LP, ZWP_A_ID, ZWP_A_KOD, ZWP_A_NAZWA,
   ZWP_ILOSC, ZWA_JM_SKROT, ZWP_CENA, ZWP_VAT_PROCENT, ZWP_WARTOSC_NETTO, ZWP_OPIS,
   ZWP_WARTOSC_NETTO_R, ZWP_SVAT_ID */

/* ZW/2025/7, discount 0 % */
INSERT INTO zw_pozycje VALUES (1, 1, 1, 1, 29, 'US-ROZRZAD', 'Wymiana rozrządu z pompą wody', 3.5,
    'rbh', 150, 23, 525, NULL, 525, 1);
INSERT INTO zw_pozycje VALUES (2, 1, 1, 2, 39, 'US-PASEK', 'Wymiana paska osprzętu', 1, 'szt.', 60,
    23, 60, NULL, 60, 1);
INSERT INTO zw_pozycje VALUES (3, 0, 1, 3, 15, 'GA-KP15598XS',
    'Zestaw rozrządu z pompą wody Gates KP15598XS', 1, 'kpl.', 589.43, 23, 589.43, NULL, 589.43,
    1);
INSERT INTO zw_pozycje VALUES (4, 0, 1, 4, 16, 'GA-6PK1070', 'Pasek wielorowkowy Gates 6PK1070', 1,
    'szt.', 56.91, 23, 56.91, NULL, 56.91, 1);
INSERT INTO zw_pozycje VALUES (5, 0, 1, 5, 17, 'PC-G12', 'Płyn chłodniczy G12 gotowy do użycia', 3,
    'l', 9.7561, 23, 29.2683, NULL, 29.2683, 1);

/* ZW/2025/9, discount 10 % */
INSERT INTO zw_pozycje VALUES (6, 1, 2, 1, 26, 'US-TARCZE',
    'Wymiana tarcz i klocków hamulcowych (oś)', 1, 'szt.', 180, 23, 180, 'Oś przednia', 162, 1);
INSERT INTO zw_pozycje VALUES (7, 1, 2, 2, 35, 'US-PLYN-HAM', 'Wymiana płynu hamulcowego', 1,
    'szt.', 90, 23, 90, NULL, 81, 1);
INSERT INTO zw_pozycje VALUES (8, 0, 2, 3, 10, 'TH-288-W',
    'Tarcza hamulcowa przód wentylowana 288 mm', 2, 'szt.', 138.21, 23, 276.42, NULL, 248.778, 1);
INSERT INTO zw_pozycje VALUES (9, 0, 2, 4, 8, 'BO-0986494104',
    'Klocki hamulcowe przód Bosch 0 986 494 104', 1, 'kpl.', 154.47, 23, 154.47, NULL, 139.023, 1);
INSERT INTO zw_pozycje VALUES (10, 0, 2, 5, 18, 'PH-DOT4-05', 'Płyn hamulcowy DOT4 0,5 l', 2,
    'szt.', 18.6992, 23, 37.3984, NULL, 33.65856, 1);

/* ZW/2026/1, discount 0 % */
INSERT INTO zw_pozycje VALUES (11, 1, 3, 1, 30, 'US-PRZEGLAD', 'Przegląd okresowy', 1, 'szt.', 200,
    23, 200, NULL, 200, 1);
INSERT INTO zw_pozycje VALUES (12, 1, 3, 2, 24, 'US-OLEJ', 'Wymiana oleju silnikowego i filtra', 1,
    'szt.', 60, 23, 60, NULL, 60, 1);
INSERT INTO zw_pozycje VALUES (13, 0, 3, 3, 5, 'CA-EDGE-5W30',
    'Olej silnikowy Castrol EDGE 5W-30 LL', 3.7, 'l', 52.85, 23, 195.545, NULL, 195.545, 1);
INSERT INTO zw_pozycje VALUES (14, 0, 3, 4, 1, 'BO-0451103336', 'Filtr oleju Bosch 0 451 103 336',
    1, 'szt.', 24.39, 23, 24.39, NULL, 24.39, 1);
INSERT INTO zw_pozycje VALUES (15, 0, 3, 5, 2, 'BO-F026400005',
    'Filtr powietrza Bosch F 026 400 005', 1, 'szt.', 41.46, 23, 41.46, NULL, 41.46, 1);
INSERT INTO zw_pozycje VALUES (16, 0, 3, 6, 3, 'BO-1987432120',
    'Filtr kabinowy Bosch 1 987 432 120', 1, 'szt.', 35.77, 23, 35.77, NULL, 35.77, 1);
INSERT INTO zw_pozycje VALUES (17, 0, 3, 7, 11, 'BO-FR7DC', 'Świeca zapłonowa Bosch FR7DC+', 4,
    'szt.', 17.8862, 23, 71.5448, NULL, 71.5448, 1);

/* ZW/2026/2, discount 0 % */
INSERT INTO zw_pozycje VALUES (18, 1, 4, 1, 33, 'US-KLIMA', 'Serwis klimatyzacji', 1, 'szt.', 250,
    23, 250, NULL, 250, 1);
INSERT INTO zw_pozycje VALUES (19, 1, 4, 2, 27, 'US-GEOMETRIA',
    'Geometria kół (ustawienie zbieżności)', 1, 'szt.', 150, 23, 150, NULL, 150, 1);
INSERT INTO zw_pozycje VALUES (20, 1, 4, 3, 34, 'US-FILTRY',
    'Wymiana filtrów powietrza i kabinowego', 1, 'szt.', 40, 23, 40, 'Tylko filtr kabinowy', 40,
    1);
INSERT INTO zw_pozycje VALUES (21, 0, 4, 4, 3, 'BO-1987432120',
    'Filtr kabinowy Bosch 1 987 432 120', 1, 'szt.', 35.77, 23, 35.77, NULL, 35.77, 1);

/* ZW/2026/3, discount 10 % */
INSERT INTO zw_pozycje VALUES (22, 1, 5, 1, 30, 'US-PRZEGLAD', 'Przegląd okresowy', 1, 'szt.', 200,
    23, 200, NULL, 180, 1);
INSERT INTO zw_pozycje VALUES (23, 1, 5, 2, 24, 'US-OLEJ', 'Wymiana oleju silnikowego i filtra', 1,
    'szt.', 60, 23, 60, NULL, 54, 1);
INSERT INTO zw_pozycje VALUES (24, 1, 5, 3, 25, 'US-KLOCKI', 'Wymiana klocków hamulcowych (oś)', 1,
    'szt.', 100, 23, 100, 'Oś przednia', 90, 1);
INSERT INTO zw_pozycje VALUES (25, 0, 5, 4, 5, 'CA-EDGE-5W30',
    'Olej silnikowy Castrol EDGE 5W-30 LL', 7.5, 'l', 52.85, 23, 396.375, NULL, 356.7375, 1);
INSERT INTO zw_pozycje VALUES (26, 0, 5, 5, 1, 'BO-0451103336', 'Filtr oleju Bosch 0 451 103 336',
    1, 'szt.', 24.39, 23, 24.39, NULL, 21.951, 1);
INSERT INTO zw_pozycje VALUES (27, 0, 5, 6, 4, 'BO-F026402081', 'Filtr paliwa Bosch F 026 402 081',
    1, 'szt.', 68.29, 23, 68.29, NULL, 61.461, 1);
INSERT INTO zw_pozycje VALUES (28, 0, 5, 7, 8, 'BO-0986494104',
    'Klocki hamulcowe przód Bosch 0 986 494 104', 1, 'kpl.', 154.47, 23, 154.47, NULL, 139.023, 1);

/* ZW/2026/4, discount 5 % */
INSERT INTO zw_pozycje VALUES (29, 1, 6, 1, 32, 'US-RBH', 'Roboczogodzina mechanika', 0.5, 'rbh',
    150, 23, 75, 'Diagnoza zawieszenia na szarpaku', 71.25, 1);
INSERT INTO zw_pozycje VALUES (30, 1, 6, 2, 38, 'US-AMORTYZATOR', 'Wymiana amortyzatora', 2,
    'szt.', 120, 23, 240, NULL, 228, 1);
INSERT INTO zw_pozycje VALUES (31, 0, 6, 3, 21, 'AM-PRZ-G', 'Amortyzator przedni gazowy', 2,
    'szt.', 219.51, 23, 439.02, NULL, 417.069, 1);

/* ZW/2026/5, discount 10 % */
INSERT INTO zw_pozycje VALUES (32, 1, 7, 1, 24, 'US-OLEJ', 'Wymiana oleju silnikowego i filtra', 1,
    'szt.', 60, 23, 60, NULL, 54, 1);
INSERT INTO zw_pozycje VALUES (33, 1, 7, 2, 37, 'US-AKUMULATOR', 'Wymiana akumulatora', 1, 'szt.',
    50, 23, 50, NULL, 45, 1);
INSERT INTO zw_pozycje VALUES (34, 1, 7, 3, 40, 'US-UTYLIZACJA',
    'Utylizacja zużytego oleju i filtrów', 1, 'szt.', 15, 8, 15, NULL, 13.5, 2);
INSERT INTO zw_pozycje VALUES (35, 0, 7, 4, 5, 'CA-EDGE-5W30',
    'Olej silnikowy Castrol EDGE 5W-30 LL', 9.5, 'l', 52.85, 23, 502.075, NULL, 451.8675, 1);
INSERT INTO zw_pozycje VALUES (36, 0, 7, 5, 1, 'BO-0451103336', 'Filtr oleju Bosch 0 451 103 336',
    1, 'szt.', 24.39, 23, 24.39, NULL, 21.951, 1);
INSERT INTO zw_pozycje VALUES (37, 0, 7, 6, 4, 'BO-F026402081', 'Filtr paliwa Bosch F 026 402 081',
    1, 'szt.', 68.29, 23, 68.29, NULL, 61.461, 1);
INSERT INTO zw_pozycje VALUES (38, 0, 7, 7, 20, 'BO-S4005', 'Akumulator Bosch S4 12V 60Ah 540A', 1,
    'szt.', 349.59, 23, 349.59, NULL, 314.631, 1);
INSERT INTO zw_pozycje VALUES (39, 0, 7, 8, 41, 'KAUCJA-AKU', 'Kaucja za zużyty akumulator', 1,
    'szt.', 30, 0, 30, 'Zwrot po oddaniu starego akumulatora', 27, 6);

/* ZW/2026/6, discount 0 % */
INSERT INTO zw_pozycje VALUES (40, 1, 8, 1, 28, 'US-DIAG', 'Diagnostyka komputerowa', 1, 'szt.',
    100, 23, 100, NULL, 100, 1);
INSERT INTO zw_pozycje VALUES (41, 1, 8, 2, 36, 'US-ZAROWKA', 'Wymiana żarówki', 2, 'szt.', 15, 23,
    30, 'Światła mijania, lewa i prawa', 30, 1);
INSERT INTO zw_pozycje VALUES (42, 0, 8, 3, 13, 'OS-H7-NBL',
    'Żarówka H7 12V 55W Osram Night Breaker', 2, 'szt.', 29.2683, 23, 58.5366, NULL, 58.5366, 1);
INSERT INTO zw_pozycje VALUES (43, 0, 8, 4, 42, 'KS-SERWIS', 'Książka serwisowa pojazdu', 1,
    'szt.', 19.05, 5, 19.05, NULL, 19.05, 3);

/* ZW/2026/7, discount 5 % */
INSERT INTO zw_pozycje VALUES (44, 1, 9, 1, 25, 'US-KLOCKI', 'Wymiana klocków hamulcowych (oś)', 1,
    'szt.', 100, 23, 100, 'Oś przednia', 95, 1);
INSERT INTO zw_pozycje VALUES (45, 0, 9, 2, 8, 'BO-0986494104',
    'Klocki hamulcowe przód Bosch 0 986 494 104', 1, 'kpl.', 154.47, 23, 154.47, NULL, 146.7465, 1);

/* ---- faktury and fv_pozycje: the invoices of ZW/2026/5 (transfer) and ZW/2026/6 (cash), as
   the program makes them: amounts rounded per position, VAT summed per position. */
/* Columns: FV_ID, FV_ZW_ID, FV_NR, FV_DATA, FV_TERM_PLATN_DN, FV_DATA_PLATN, FV_FORMA_PLATN,
   FV_BRUTTO_SLOWNIE, FV_OSB_WYSTAWCA, FV_BANK, FV_BANK_RACHUNEK, FV_SP_NAZWA, FV_SP_ADRES,
   FV_SP_KOD_POCZTA, FV_SP_NIP, FV_NAB_NAZWA, FV_NAB_ADRES, FV_NAB_KOD_POCZTA, FV_NAB_NIP,
   FV_RABAT_PROCENT, FV_NETTO, FV_NETTO_R, FV_KWOTA_VAT, FV_BRUTTO, FV_DATA_SPRZEDAZY,
   FV_F_MPP, FV_F_OO, FV_NAB_KRAJ, FV_NAB_NIP_UE, FV_PODSTAWA_ZW, FV_KOR_FV_ID,
   FV_KOR_PRZYCZYNA, FV_KOR_TYP, FV_K_ID, FV_F_GTU07, FV_F_OFF,
   FV_NR_KSEF */
INSERT INTO faktury VALUES (1, 7, '1/12/2026', DATE '2026-12-08', 14, DATE '2026-12-22', 'przelew',
    'jeden tysiąc dwieście osiem złotych siedemdziesiąt cztery grosze', 'Marek Wiśniewski',
    'PKO Bank Polski S.A.', '55 1020 1039 0000 2702 0123 4567',
    'Auto Serwis GARO Marek Wiśniewski', 'ul. Puławska 38', '05-500 Piaseczno', '1230834519',
    'Transport Drogowy Kaczmarek Sp. j.', 'ul. Pijarska 44', '05-530 Góra Kalwaria', '1230597189',
    10, 1099.35, 989.41, 219.33, 1208.74, DATE '2026-12-08', 0, 0, 'PL',
    'PL1230597189', NULL, NULL, NULL, NULL, 4, 0, 0, NULL);
INSERT INTO faktury VALUES (2, 8, '2/12/2026', DATE '2026-12-11', 0, DATE '2026-12-17', 'gotówka',
    'dwieście pięćdziesiąt jeden złotych dziewięćdziesiąt groszy', 'Marek Wiśniewski',
    'PKO Bank Polski S.A.', '55 1020 1039 0000 2702 0123 4567',
    'Auto Serwis GARO Marek Wiśniewski', 'ul. Puławska 38', '05-500 Piaseczno', '1230834519',
    'Gospodarstwo Ogrodnicze Zielony Zakątek Piotr Król', 'ul. Główna 47', '05-505 Prażmów',
    '1231739059', 0, 207.59, 207.59, 44.31, 251.9, DATE '2026-12-11', 0, 0, 'PL',
    'PL1231739059', NULL, NULL, NULL, NULL, 13, 0, 0, NULL);
/* Columns: FVP_ID, FVP_FV_ID, FVP_LP, FVP_KOD_TOW_US, FVP_NAZ_TOW_US, FVP_CENA, FVP_ILOSC,
   FVP_JM, FVP_NETTO, FVP_NETTO_R, FVP_STAWKA_VAT_STR, FVP_STAWKA_VAT_FRAC, FVP_KWOTA_VAT,
   FVP_BRUTTO, FVP_F_USLUGA, FVP_F_PRZED */
INSERT INTO fv_pozycje VALUES (1, 1, 1, 'US-OLEJ', 'Wymiana oleju silnikowego i filtra', 60, 1,
    'szt.', 60, 54, '23%', 0.23, 12.42, 66.42, 1, 0);
INSERT INTO fv_pozycje VALUES (2, 1, 2, 'US-AKUMULATOR', 'Wymiana akumulatora', 50, 1, 'szt.', 50,
    45, '23%', 0.23, 10.35, 55.35, 1, 0);
INSERT INTO fv_pozycje VALUES (3, 1, 3, 'US-UTYLIZACJA', 'Utylizacja zużytego oleju i filtrów', 15,
    1, 'szt.', 15, 13.5, '8%', 0.08, 1.08, 14.58, 1, 0);
INSERT INTO fv_pozycje VALUES (4, 1, 4, 'CA-EDGE-5W30', 'Olej silnikowy Castrol EDGE 5W-30 LL',
    52.85, 9.5, 'l', 502.08, 451.87, '23%', 0.23, 103.93, 555.8, 0, 0);
INSERT INTO fv_pozycje VALUES (5, 1, 5, 'BO-0451103336', 'Filtr oleju Bosch 0 451 103 336', 24.39,
    1, 'szt.', 24.39, 21.95, '23%', 0.23, 5.05, 27, 0, 0);
INSERT INTO fv_pozycje VALUES (6, 1, 6, 'BO-F026402081', 'Filtr paliwa Bosch F 026 402 081', 68.29,
    1, 'szt.', 68.29, 61.46, '23%', 0.23, 14.14, 75.6, 0, 0);
INSERT INTO fv_pozycje VALUES (7, 1, 7, 'BO-S4005', 'Akumulator Bosch S4 12V 60Ah 540A', 349.59, 1,
    'szt.', 349.59, 314.63, '23%', 0.23, 72.36, 386.99, 0, 0);
INSERT INTO fv_pozycje VALUES (8, 1, 8, 'KAUCJA-AKU', 'Kaucja za zużyty akumulator', 30, 1, 'szt.',
    30, 27, 'np', 0, 0, 27, 0, 0);
INSERT INTO fv_pozycje VALUES (9, 2, 1, 'US-DIAG', 'Diagnostyka komputerowa', 100, 1, 'szt.', 100,
    100, '23%', 0.23, 23, 123, 1, 0);
INSERT INTO fv_pozycje VALUES (10, 2, 2, 'US-ZAROWKA', 'Wymiana żarówki', 15, 2, 'szt.', 30, 30,
    '23%', 0.23, 6.9, 36.9, 1, 0);
INSERT INTO fv_pozycje VALUES (11, 2, 3, 'OS-H7-NBL', 'Żarówka H7 12V 55W Osram Night Breaker',
    29.2683, 2, 'szt.', 58.54, 58.54, '23%', 0.23, 13.46, 72, 0, 0);
INSERT INTO fv_pozycje VALUES (12, 2, 4, 'KS-SERWIS', 'Książka serwisowa pojazdu', 19.05, 1,
    'szt.', 19.05, 19.05, '5%', 0.05, 0.95, 20, 0, 0);

/* ---- planowane_uslugi: services booked for the coming weeks. */
/* Columns: PU_ID, PU_DATA, PU_DATA_REJESTR, PU_MCH_ID, PU_PUS_ID, PU_P_ID, PU_NOTATKA,
   PU_DANE_KLIENTA, PU_CZAS_TRWANIA */
INSERT INTO planowane_uslugi VALUES (1, TIMESTAMP '2026-12-18 08:00', TIMESTAMP '2026-12-10 14:22',
    2, 3, 7, 'Wymiana opon na zimowe z wyważeniem; klient przywiezie własne koła.',
    'Grzegorz Lewandowski, tel. 600 915 442', 1);
INSERT INTO planowane_uslugi VALUES (2, TIMESTAMP '2026-12-21 10:30', TIMESTAMP '2026-12-15 09:05',
    4, 4, 13, 'Świeci się kontrolka silnika, nierówna praca na zimnym. Diagnostyka komputerowa.',
    'Zielony Zakątek, pan Piotr Król, tel. 603 118 954', 1.5);
INSERT INTO planowane_uslugi VALUES (3, TIMESTAMP '2027-01-08 07:30', TIMESTAMP '2026-12-14 16:40',
    3, 1, 9, 'Przegląd okresowy i wymiana oleju; sprawdzić hamulce tylne.',
    'Paweł Szymański, tel. 517 640 389; samochód zostawi dzień wcześniej.', 2);

/* ---- auto_gen_nr: last work-order numbers of 2025 and 2026, and the last invoice numbers
   of November 2026 (3/11/2026, reserved on ZW/2026/3) and December 2026 (2/12/2026). */
/* Columns: AGN_ID, AGN_OBJECT, AGN_PREFIX, AGN_SUFFIX, AGN_SEPARATOR, AGN_NR */
INSERT INTO auto_gen_nr VALUES (1, 'ZLECENIE_WARSZTATOWE', 'ZW/2025', '', '/', 9);
INSERT INTO auto_gen_nr VALUES (2, 'ZLECENIE_WARSZTATOWE', 'ZW/2026', '', '/', 7);
INSERT INTO auto_gen_nr VALUES (3, 'FAKTURA', '', '11/2026', '/', 3);
INSERT INTO auto_gen_nr VALUES (4, 'FAKTURA', '', '12/2026', '/', 2);

/* ---- Generators continue after the highest key of each table. */
SET GENERATOR g_kontrahenci TO 20;
SET GENERATOR g_pojazdy TO 16;
SET GENERATOR g_asortyment TO 42;
SET GENERATOR g_mechanicy TO 5;
/* ---- wplaty: the cash invoice 2/12/2026 was paid when it was issued. */
/* Columns: WPL_ID, WPL_FV_ID, WPL_DATA, WPL_KWOTA, WPL_FORMA, WPL_UWAGI, WPL_WYP_ID */
INSERT INTO wplaty VALUES (1, 2, DATE '2026-12-11', 251.90, 'gotówka', NULL, NULL);

SET GENERATOR g_jednostki_miary TO 6;
SET GENERATOR g_stawki_vat TO 6;
SET GENERATOR g_marki TO 16;
SET GENERATOR g_punkty_uslugowe TO 4;
SET GENERATOR g_auto_gen_nr TO 4;
SET GENERATOR g_zlecenia_warsztatowe TO 9;
SET GENERATOR g_zw_pozycje TO 45;
SET GENERATOR g_faktury TO 2;
SET GENERATOR g_fv_pozycje TO 12;
SET GENERATOR g_planowane_uslugi TO 3;
SET GENERATOR g_wplaty TO 1;

/* ---- planowane_uslugi: bookings of the current month, whenever the database is made. Their
   dates count from the first day of the month the script runs in (m below), so the list of
   planned services, which opens on the current month, always has something to show. None of
   them was taken later than this morning. */
/* Columns: PU_ID, PU_DATA, PU_DATA_REJESTR, PU_MCH_ID, PU_PUS_ID, PU_P_ID, PU_NOTATKA,
   PU_DANE_KLIENTA, PU_CZAS_TRWANIA */
INSERT INTO planowane_uslugi
    SELECT 4, m + 2 + TIME '08:00',
        MINVALUE(m - 3 + TIME '11:15', CURRENT_DATE + TIME '07:45'), 1, 1, 1,
        'Wymiana oleju silnikowego i filtrów (oleju, powietrza, kabinowego).',
        'Anna Nowak, tel. 604 318 772', 1.5
    FROM (SELECT CURRENT_DATE - EXTRACT(DAY FROM CURRENT_DATE) + 1 m FROM RDB$DATABASE);
INSERT INTO planowane_uslugi
    SELECT 5, m + 9 + TIME '10:00',
        MINVALUE(m + 4 + TIME '16:05', CURRENT_DATE + TIME '07:45'), 2, 2, 5,
        'Piszczą hamulce przy zatrzymaniu: wymiana klocków i tarcz przednich.',
        'Katarzyna Wójcik, tel. 693 410 257; odbierze po 16:00.', 2
    FROM (SELECT CURRENT_DATE - EXTRACT(DAY FROM CURRENT_DATE) + 1 m FROM RDB$DATABASE);
INSERT INTO planowane_uslugi
    SELECT 6, m + 14 + TIME '12:30',
        MINVALUE(m + 10 + TIME '09:40', CURRENT_DATE + TIME '07:45'), NULL, 4, NULL,
        'Stuki w zawieszeniu na nierównościach, diagnostyka na szarpakach.',
        'Pan Tomasz, tel. 501 227 930; numer rejestracyjny poda przy przyjeździe.', 1
    FROM (SELECT CURRENT_DATE - EXTRACT(DAY FROM CURRENT_DATE) + 1 m FROM RDB$DATABASE);
INSERT INTO planowane_uslugi
    SELECT 7, m + 20 + TIME '07:30',
        MINVALUE(m + 12 + TIME '13:20', CURRENT_DATE + TIME '07:45'), 3, 3, 12,
        'Wymiana rozrządu z pompą wody; części zamówione.',
        'Krzysztof Jankowski, tel. 692 580 317', 4
    FROM (SELECT CURRENT_DATE - EXTRACT(DAY FROM CURRENT_DATE) + 1 m FROM RDB$DATABASE);
INSERT INTO planowane_uslugi
    SELECT 8, m + 27 + TIME '15:00',
        MINVALUE(m + 15 + TIME '08:50', CURRENT_DATE + TIME '07:45'), 4, 1, 14,
        'Przegląd klimatyzacji: odgrzybianie, uzupełnienie czynnika.',
        'Michał Pietrzak, tel. 727 390 114', 1
    FROM (SELECT CURRENT_DATE - EXTRACT(DAY FROM CURRENT_DATE) + 1 m FROM RDB$DATABASE);
SET GENERATOR g_planowane_uslugi TO 8;

/* ---- reminders: the built-in oil and tyre kinds tied to the demo's items (the inspection
   and the OC policy go by the dates typed per vehicle); dates counted from the day the
   database is made, so that some reminders are due then, some overdue. Customer 8 agreed to
   e-mails and SMS, customer 4 withdrew the e-mail consent, customer 12 objected to letters. */
INSERT INTO przypomnienia_asortyment (PRA_PR_ID, PRA_A_ID) VALUES (3, 24);
INSERT INTO przypomnienia_asortyment (PRA_PR_ID, PRA_A_ID) VALUES (3, 5);
INSERT INTO przypomnienia_asortyment (PRA_PR_ID, PRA_A_ID) VALUES (3, 6);
INSERT INTO przypomnienia_asortyment (PRA_PR_ID, PRA_A_ID) VALUES (4, 31);
INSERT INTO przypomnienia_pojazdy (PRP_P_ID, PRP_PR_ID, PRP_TERMIN, PRP_TERMIN_WPISANO)
    VALUES (1, 1, CURRENT_DATE + 7, CURRENT_DATE - 358);
INSERT INTO przypomnienia_pojazdy (PRP_P_ID, PRP_PR_ID, PRP_TERMIN, PRP_TERMIN_WPISANO)
    VALUES (2, 2, CURRENT_DATE - 3, CURRENT_DATE - 368);
INSERT INTO przypomnienia_pojazdy (PRP_P_ID, PRP_PR_ID, PRP_TERMIN, PRP_TERMIN_WPISANO)
    VALUES (4, 2, CURRENT_DATE + 6, CURRENT_DATE - 359);
INSERT INTO przypomnienia_pojazdy (PRP_P_ID, PRP_PR_ID, PRP_TERMIN, PRP_TERMIN_WPISANO)
    VALUES (8, 1, CURRENT_DATE + 12, CURRENT_DATE - 353);
INSERT INTO przypomnienia_pojazdy (PRP_P_ID, PRP_PR_ID, PRP_TERMIN, PRP_TERMIN_WPISANO)
    VALUES (9, 1, CURRENT_DATE + 45, CURRENT_DATE - 320);
INSERT INTO przypomnienia_pojazdy (PRP_P_ID, PRP_PR_ID, PRP_INDZIEJ_DATA) VALUES
    (8, 3, CURRENT_DATE - 370);
INSERT INTO przypomnienia_pojazdy (PRP_P_ID, PRP_PR_ID, PRP_INDZIEJ_DATA, PRP_INDZIEJ_LICZNIK)
    VALUES (10, 3, CURRENT_DATE - 355, 61200);
INSERT INTO przypomnienia_pojazdy (PRP_P_ID, PRP_PR_ID, PRP_F_WLACZONE) VALUES (7, 4, 1);
INSERT INTO zgody (ZG_K_ID, ZG_KANAL, ZG_F_ZGODA, ZG_DATA, ZG_KTO, ZG_SPOSOB, ZG_TRESC)
    VALUES (8, 'e-mail', 1, CURRENT_TIMESTAMP - 200, 'Anna Nowak', 'na piśmie',
    'Wyrażam zgodę na otrzymywanie od warsztatu przypomnień o terminach przeglądów, badań'
    || ' technicznych, wymiany oleju i opon oraz końca polisy OC wybranym kanałem. Zgodę mogę'
    || ' w każdej chwili wycofać.');
INSERT INTO zgody (ZG_K_ID, ZG_KANAL, ZG_F_ZGODA, ZG_DATA, ZG_KTO, ZG_SPOSOB)
    VALUES (8, 'SMS', 1, CURRENT_TIMESTAMP - 200, 'Anna Nowak', 'na piśmie');
INSERT INTO zgody (ZG_K_ID, ZG_KANAL, ZG_F_ZGODA, ZG_DATA, ZG_KTO, ZG_SPOSOB)
    VALUES (4, 'e-mail', 1, CURRENT_TIMESTAMP - 400, 'Anna Nowak', 'w warsztacie');
INSERT INTO zgody (ZG_K_ID, ZG_KANAL, ZG_F_ZGODA, ZG_DATA, ZG_KTO, ZG_SPOSOB)
    VALUES (4, 'e-mail', 0, CURRENT_TIMESTAMP - 30, 'Piotr Wiśniewski', 'e-mailem');
INSERT INTO zgody (ZG_K_ID, ZG_KANAL, ZG_F_ZGODA, ZG_DATA, ZG_KTO, ZG_SPOSOB)
    VALUES (2, 'telefon', 1, CURRENT_TIMESTAMP - 90, 'Anna Nowak', 'w warsztacie');
INSERT INTO zgody (ZG_K_ID, ZG_KANAL, ZG_F_ZGODA, ZG_DATA, ZG_KTO, ZG_SPOSOB)
    VALUES (12, 'list', 0, CURRENT_TIMESTAMP - 60, 'Anna Nowak', 'na piśmie');

COMMIT;
