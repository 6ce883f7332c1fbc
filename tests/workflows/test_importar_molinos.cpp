// SCADA exports in local time with daylight saving, and per turbine (one row per turbine and stamp, or
// one column per turbine and channel): the UTC stamps and the farm channels of the series written.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "comun/archivos_prueba.h"
#include "comun/errores_prueba.h"
#include "num/uauxiliares.h"
#include "workflows/wimportar.h"
#include "workflows/wimportar_layout.h"
#include "workflows/wimportar_zona.h"

namespace fs = std::filesystem;

namespace {

class ImportarMolinos : public prueba::ConCarpetaTemporal {
protected:
  ImportarMolinos() : ConCarpetaTemporal("aurvend_importar_molinos_") {}

  // A farm of two turbines (ids 7 and 9) of 2 MW each.
  std::string Layout() {
    TOpcionesImportacionLayout l;
    l.archivoMolinos = Escribir("molinos.csv", "id,curva,xe,yn\n7,1,560000,6180000\n9,1,560300,6180000\n");
    l.archivoCurvas =
        Escribir("curvas.csv", "curva,modelo,diametro,v,p\n1,T,80,3,0\n1,T,80,12,2\n1,T,80,25,2\n");
    l.estacion = "30 T 560100 6179900 100";
    l.nid = 3;
    l.nombre = "P";
    l.potenciaAutorizada = 4;
    l.archivoPmt = (dir_ / "p.pmt").string();
    return ImportarLayout(l);
  }

  TOpcionesImportacionSCADA Opciones(const std::string& csv) {
    TOpcionesImportacionSCADA o;
    o.archivoCsv = Escribir("e.csv", csv);
    o.archivoSas = (dir_ / "s.sas").string();
    return o;
  }
};

// The header's first-sample line and the data records of a written series file, CR LF removed.
std::vector<std::string> PrimeraYRegistros(const std::string& archivo) {
  std::vector<std::string> r;
  std::istringstream is(prueba::LeerTodo(archivo));
  std::string l;
  for (int n = 1; std::getline(is, l); ++n) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (n == 3 || n > 8) r.push_back(l);
  }
  return r;
}

const char* kConstantes = "pres=1013,hr=70";

// A farm-level export in Madrid time across both changes of 2026 (29 March, 25 October): each row's
// speed numbers it, so the records show where each row went.
TEST_F(ImportarMolinos, HoraLocalConCambiosDeHora) {
  struct TCaso {
    const char* nombre;
    const char* csv;
    std::vector<std::string> esperado; // first-sample line, then records "n\tvel"
    const char* resumen;               // a line of the summary
  };
  // In order, the hour repeated in autumn runs first in summer time: a stamp going back starts winter time.
  const std::vector<TCaso> casos = {
      {"primavera_salta_una_hora",
       "t,v\n2026-03-29 01:50,1\n2026-03-29 03:00,2\n",
       {"2026 3 29 0 50 0\tprimera muestra (UTC)", "1\t1", "2\t2"},
       "Cambio de hora el 2026-03-29: a las 02:00 (CET, +01:00) el reloj pasa a las 03:00 (CEST, +02:00); la "
       "hora local de 02:00 a 02:59 no existe (no hay fechas en ella)"},
      {"otono_por_orden",
       "t,v\n2026-10-25 02:50,1\n2026-10-25 02:00,2\n2026-10-25 02:50,3\n2026-10-25 03:00,4\n",
       {"2026 10 25 0 50 0\tprimera muestra (UTC)", "1\t1", "2\t2", "3\t-99999", "4\t-99999", "5\t-99999",
        "6\t-99999", "7\t3", "8\t4"},
       "Cambio de hora el 2026-10-25: a las 03:00 (CEST, +02:00) el reloj pasa a las 02:00 (CET, +01:00); la "
       "hora local de 02:00 a 02:59 se repite: la primera aparición de cada fecha leída como CEST y la "
       "segunda como CET"},
      // With the offset in the stamp the rows may come in any order.
      {"otono_por_desfase",
       "t,v\n2026-10-25 02:50+01:00,3\n2026-10-25 02:50+02:00,1\n2026-10-25 02:00+01:00,2\n",
       {"2026 10 25 0 50 0\tprimera muestra (UTC)", "1\t1", "2\t2", "3\t-99999", "4\t-99999", "5\t-99999",
        "6\t-99999", "7\t3"},
       "Cambio de hora el 2026-10-25: a las 03:00 (CEST, +02:00) el reloj pasa a las 02:00 (CET, +01:00); la "
       "hora local de 02:00 a 02:59 se repite: cada fecha leída con su desfase"},
      // The offset in a column of its own, joined to the stamp.
      {"otono_por_columna_de_desfase",
       "t,o,v\n2026-10-25 02:50,+01:00,3\n2026-10-25 02:50,+02:00,1\n2026-10-25 02:00,+01:00,2\n",
       {"2026 10 25 0 50 0\tprimera muestra (UTC)", "1\t1", "2\t2", "3\t-99999", "4\t-99999", "5\t-99999",
        "6\t-99999", "7\t3"},
       "Cambio de hora el 2026-10-25: a las 03:00 (CEST, +02:00) el reloj pasa a las 02:00 (CET, +01:00); la "
       "hora local de 02:00 a 02:59 se repite: cada fecha leída con su desfase"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TOpcionesImportacionSCADA o = Opciones(c.csv);
    o.columnas = std::string(c.csv).rfind("t,o,v", 0) == 0 ? "fecha=t+o,vel=v" : "fecha=t,vel=v";
    o.constantes = "dir=0,pe=0,temp=0,pres=1013,hr=0,cgm=0,disp=1";
    o.zona = "Europe/Madrid";
    const TResumenImportacionSCADA r = ImportarSCADA(o);
    std::vector<std::string> cortos;
    for (const std::string& l : PrimeraYRegistros(o.archivoSas))
      cortos.push_back(l.find("primera") != std::string::npos ? l
                                                              : l.substr(0, l.find('\t', l.find('\t') + 1)));
    EXPECT_EQ(cortos, c.esperado);
    const auto lineas = LineasResumenImportacion(r);
    EXPECT_NE(std::find(lineas.begin(), lineas.end(), c.resumen), lineas.end()) << c.resumen;
    EXPECT_NE(std::find(lineas.begin(), lineas.end(),
                        "Zona horaria de las fechas: Europe/Madrid (hora local convertida a UTC)"),
              lineas.end());
  }
}

// Each bad input refuses the import naming its line, and writes nothing.
TEST_F(ImportarMolinos, EntradasMalasNombranLaLinea) {
  const std::string pmt = Layout();
  struct TCaso {
    const char* nombre;
    const char* csv;
    const char* porMolino;
    const char* columnas;
    const char* zona;
    const char* mensaje;
  };
  const char* largo = "fecha=t,molino=m,vel=v,pe=p";
  const std::vector<TCaso> casos = {
      {"hora_inexistente", "t,v\n2026-03-29 01:50,1\n2026-03-29 02:20,2\n", "", "fecha=t,vel=v",
       "Europe/Madrid",
       "línea 3, columna t (fecha): la fecha \"2026-03-29 02:20\" no existe en la zona Europe/Madrid"},
      {"tercera_aparicion", "t,v\n2026-10-25 02:00,1\n2026-10-25 02:00,2\n2026-10-25 02:00,3\n", "",
       "fecha=t,vel=v", "Europe/Madrid",
       "línea 4, columna t (fecha): la fecha \"2026-10-25 02:00\" aparece por "
       "tercera vez"},
      {"desfase_contradice_la_zona", "t,v\n2026-07-01 12:00+01:00,1\n", "", "fecha=t,vel=v", "Europe/Madrid",
       "línea 2, columna t (fecha): el desfase +01:00 de la fecha \"2026-07-01 12:00+01:00\" contradice la "
       "zona "
       "Europe/Madrid (a esa hora local su desfase es +02:00)"},
      {"zona_inexistente", "t,v\n2026-07-01 12:00,1\n", "", "fecha=t,vel=v", "Europa/Madriz",
       "Opción --zona: zona horaria desconocida \"Europa/Madriz\""},
      {"fuera_de_grilla", "t,v\n2026-07-01 12:00,1\n2026-07-01 12:05,1\n", "", "fecha=t,vel=v", "UTC",
       "línea 3, columna t (fecha): la fecha \"2026-07-01 12:05\" no está en la grilla de 10 minutos"},
      {"molino_dos_veces",
       "t,m,v,p\n2026-07-01 12:00,7,5,1\n2026-07-01 12:00,9,5,1\n2026-07-01 12:00,7,6,1\n", "largo", largo,
       "", "línea 4: el molino 7 aparece dos veces en la fecha 2026-07-01 12:00 UTC"},
      {"molino_desconocido", "t,m,v,p\n2026-07-01 12:00,7,5,1\n2026-07-01 12:00,8,5,1\n", "largo", largo, "",
       "línea 3, columna m (molino): el molino \"8\" no está en el parque (molinos: 7, 9;"},
      {"molino_ausente", "t,m,v,p\n2026-07-01 12:00,7,5,1\n", "largo", largo, "",
       "Molinos del parque sin ninguna fila en"},
      {"columna_de_molino_ausente", "t,v_7,v_9,p_7\n2026-07-01 12:00,5,5,1\n", "ancho",
       "fecha=t,vel=v_{molino},pe=p_{molino}", "",
       "Opción --columnas: falta la columna \"p_9\" de pe del molino 9 (patrón \"p_{molino}\")"},
      {"fecha_dos_veces_ancho", "t,v_7,v_9,p_7,p_9\n2026-07-01 12:00,5,5,1,1\n2026-07-01 12:00,5,5,1,1\n",
       "ancho", "fecha=t,vel=v_{molino},pe=p_{molino}", "", "línea 3: la fecha aparece dos veces"},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TOpcionesImportacionSCADA o = Opciones(c.csv);
    o.columnas = c.columnas;
    o.constantes = std::string(c.porMolino).empty() ? "dir=0,pe=0,temp=0,pres=1013,hr=0,cgm=0,disp=1"
                                                    : "dir=0,temp=0,pres=1013,hr=0,cgm=0";
    o.zona = c.zona;
    o.porMolino = c.porMolino;
    if (*c.porMolino) o.archivoPmt = pmt;
    const std::string m = prueba::MensajeDeError([&] { ImportarSCADA(o); });
    EXPECT_NE(m.find(c.mensaje), std::string::npos) << m;
    EXPECT_FALSE(fs::exists(o.archivoSas));
  }
}

// The same two-turbine export in both layouts (Madrid time, semicolons, decimal commas, kW, names
// mapped) gives the same series, equal to the aggregation worked out by hand.
TEST_F(ImportarMolinos, LargoYAnchoSumanLoMismo) {
  const std::string pmt = Layout();
  // 12:00 local (10:00 UTC): both report; 12:10: R9 lacks its speed (not reporting), R7 at 6 m/s
  // and 30 kW (< 2 % of 2 MW: not available); 12:20: no turbine reports; 12:30 absent.
  // 12:40: both report, R9 with an empty direction and temperature.
  const std::string largo = "Date_time;Turbine;Ws_avg;Wa_avg;P_avg;Ot_avg;Setpoint\n"
                            "01/07/2026 12:00;R7;6,0;350;1000;20;4000\n"
                            "01/07/2026 12:00;R9;8,0;10;1500;22;4000\n"
                            "01/07/2026 12:10;R7;6,0;90;30;20;4000\n"
                            "01/07/2026 12:10;R9;;90;1500;22;4000\n"
                            "01/07/2026 12:20;R7;;90;;20;3000\n"
                            "01/07/2026 12:20;R9;;90;;22;3000\n"
                            "01/07/2026 12:40;R7;4,0;180;500;21;\n"
                            "01/07/2026 12:40;R9;5,0;;600;;\n";
  const std::string ancho = "Fecha;WS_R7;WS_R9;WD_R7;WD_R9;P_R7;P_R9;T_R7;T_R9;SP\n"
                            "01/07/2026 12:00;6,0;8,0;350;10;1000;1500;20;22;4000\n"
                            "01/07/2026 12:10;6,0;;90;90;30;1500;20;22;4000\n"
                            "01/07/2026 12:20;;;90;90;;;20;22;3000\n"
                            "01/07/2026 12:40;4,0;5,0;180;;500;600;21;;\n";
  const std::vector<std::string> esperado = {"2026 7 1 10 0 0\tprimera muestra (UTC)",
                                             "1\t7\t0\t2.5\t21\t1013\t70\t4\t1\t2",
                                             "2\t6\t90\t0.03\t20\t1013\t70\t4\t0\t1",
                                             "3\t-99999\t-99999\t-99999\t-99999\t1013\t70\t3\t0\t0",
                                             "4\t-99999\t-99999\t-99999\t-99999\t1013\t70\t-99999\t0\t0",
                                             "5\t4.5\t180\t1.1\t21\t1013\t70\t-99999\t1\t2"};
  struct TCaso {
    const char* disposicion;
    const std::string* csv;
    const char* columnas;
  };
  for (const TCaso& c :
       {TCaso{"largo", &largo,
              "fecha=Date_time,molino=Turbine,vel=Ws_avg,dir=Wa_avg,pe=P_avg,temp=Ot_avg,cgm=Setpoint"},
        TCaso{"ancho", &ancho,
              "fecha=Fecha,vel=WS_{molino},dir=WD_{molino},pe=P_{molino},temp=T_{molino},cgm=SP"}}) {
    SCOPED_TRACE(c.disposicion);
    TOpcionesImportacionSCADA o = Opciones(*c.csv);
    o.porMolino = c.disposicion;
    o.archivoPmt = pmt;
    o.columnas = c.columnas;
    o.separador = ";";
    o.decimal = ",";
    o.formatoFecha = "%d/%m/%Y %H:%M";
    o.kw = "pe,cgm";
    o.constantes = kConstantes;
    o.zona = "Europe/Madrid";
    o.nombresMolinos = "R7=7,R9=9";
    const TResumenImportacionSCADA r = ImportarSCADA(o);
    std::vector<std::string> registros = PrimeraYRegistros(o.archivoSas);
    // The circular mean of 350° and 10° is 0° up to rounding.
    const size_t d = registros[1].find('\t', 2) + 1;
    const double dir = std::stod(registros[1].substr(d, registros[1].find('\t', d) - d));
    EXPECT_TRUE(dir < 1e-9 || dir > 360 - 1e-9) << registros[1];
    registros[1] = registros[1].substr(0, d) + "0" + registros[1].substr(registros[1].find('\t', d));
    EXPECT_EQ(registros, esperado);
    EXPECT_EQ(r.molinos, 2);
    EXPECT_EQ(r.sinMolinos, 2);
    EXPECT_EQ(r.sinFila, 1);
  }
}

// With a status column, a reporting turbine is available when its code is one of the given ones.
TEST_F(ImportarMolinos, DisponibilidadPorCodigoDeEstado) {
  TOpcionesImportacionSCADA o = Opciones("t,m,v,p,e\n"
                                         "2026-07-01 12:00,7,8,0.01,2\n"
                                         "2026-07-01 12:00,9,8,1,5\n"
                                         "2026-07-01 12:10,7,8,1,5\n"
                                         "2026-07-01 12:10,9,8,1,1\n");
  o.archivoPmt = Layout();
  o.porMolino = "largo";
  o.columnas = "fecha=t,molino=m,vel=v,pe=p,disp=e";
  o.constantes = "dir=0,temp=0,pres=1013,hr=0,cgm=0";
  o.codigosDisponible = "1,2";
  ImportarSCADA(o);
  const auto r = PrimeraYRegistros(o.archivoSas);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1], "1\t8\t0\t1.01\t0\t1013\t0\t0\t0.5\t2");
  EXPECT_EQ(r[2], "2\t8\t0\t2\t0\t1013\t0\t0\t0.5\t2");
  o.codigosDisponible = "";
  EXPECT_NE(prueba::MensajeDeError([&] { ImportarSCADA(o); }).find("Opción --codigos-disponible"),
            std::string::npos);
}

// The setpoint from its own file, read in the export's clock and units: each sample gets its row's
// setpoint (a gap without one); a stamp seen twice refuses the import naming the line.
TEST_F(ImportarMolinos, ConsignasDeOtroArchivo) {
  TOpcionesImportacionSCADA o = Opciones("t,m,v,p\n"
                                         "2026-07-01 12:00,7,8,1000\n2026-07-01 12:00,9,8,1000\n"
                                         "2026-07-01 12:10,7,8,1000\n2026-07-01 12:20,9,8,1000\n");
  o.archivoPmt = Layout();
  o.porMolino = "largo";
  o.columnas = "fecha=t,molino=m,vel=v,pe=p";
  o.constantes = "dir=0,temp=0,pres=1013,hr=0";
  o.kw = "pe,cgm";
  o.zona = "Europe/Madrid";
  o.archivoConsignas = Escribir("sp.csv", "x,Hora,SP\n1,2026-07-01 11:50,1\n1,2026-07-01 12:20,3000\n"
                                          "1,2026-07-01 12:00,3500\n");
  o.columnasConsignas = "fecha=Hora,cgm=SP";
  const auto r = ImportarSCADA(o);
  std::vector<std::string> cgm;
  for (const std::string& l : PrimeraYRegistros(o.archivoSas)) {
    size_t i = 0;
    for (int k = 0; k < 7; ++k)
      i = l.find('\t', i) + 1;
    cgm.push_back(l.substr(i, l.find('\t', i) - i));
  }
  EXPECT_EQ(cgm, (std::vector<std::string>{"primera muestra (UTC)", "3.5", "-99999", "3"}));
  EXPECT_EQ(r.consignasFuera, 1);
  prueba::EscribirTodo(o.archivoConsignas, "x,Hora,SP\n1,2026-07-01 12:00,1\n1,2026-07-01 12:00,2\n");
  const std::string m = prueba::MensajeDeError([&] { ImportarSCADA(o); });
  EXPECT_NE(m.find("sp.csv, línea 3: la fecha 2026-07-01 10:00 UTC aparece dos veces"), std::string::npos)
      << m;
}

// The farm's own series imported with a zone keeps the zone beside it; imported again in UTC, the
// zone kept is removed.
TEST_F(ImportarMolinos, LaZonaQuedaConElParque) {
  TOpcionesImportacionSCADA o = Opciones("t,v\n2026-07-01 12:00,1\n");
  o.archivoSas = "";
  o.nid = 93;
  o.columnas = "fecha=t,vel=v";
  o.constantes = "dir=0,pe=0,temp=0,pres=1013,hr=0,cgm=0,disp=1";
  o.zona = "Atlantic/Canary";
  const auto r = ImportarSCADA(o);
  EXPECT_EQ(ZonaDelParque(93), "Atlantic/Canary");
  const auto l = LineasResumenImportacion(r);
  EXPECT_NE(std::find(l.begin(), l.end(), "Zona horaria guardada con el parque: " + ArchivoZonaDelParque(93)),
            l.end());
  o.zona = "";
  ImportarSCADA(o);
  EXPECT_EQ(ZonaDelParque(93), "");
}

} // namespace
