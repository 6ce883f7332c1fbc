// Fuzz target: the SCADA export importer (CSV layouts, date stamps, time zones). The first byte picks
// the layout (farm, long, wide) and the clock (UTC, Europe/Madrid, a fixed offset); the rest is the
// export. The series file goes to a scratch folder of the process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>

#include "comun_fuzz.h"
#include "workflows/wimportar.h"
#include "workflows/wimportar_layout.h"

namespace {

namespace fs = std::filesystem;

void Escribir(const fs::path& archivo, const std::string& texto) {
  std::ofstream f(archivo, std::ios::binary | std::ios::trunc);
  f << texto;
}

// A scratch folder with a farm of two turbines (ids 7 and 9), made once and removed at exit.
struct TCarpeta {
  fs::path dir;
  TCarpeta() : dir(fs::temp_directory_path() / ("aurvend_fuzz_importar_" + std::to_string(getpid()))) {
    fs::create_directories(dir);
    Escribir(dir / "molinos.csv", "id,curva,xe,yn\n7,1,560000,6180000\n9,1,560300,6180000\n");
    Escribir(dir / "curvas.csv", "curva,modelo,diametro,v,p\n1,T,80,3,0\n1,T,80,12,2\n1,T,80,25,2\n");
    TOpcionesImportacionLayout l;
    l.archivoMolinos = (dir / "molinos.csv").string();
    l.archivoCurvas = (dir / "curvas.csv").string();
    l.estacion = "30 T 560100 6179900 100";
    l.nid = 1;
    l.nombre = "F";
    l.potenciaAutorizada = 4;
    l.archivoPmt = (dir / "f.pmt").string();
    ImportarLayout(l);
  }
  ~TCarpeta() {
    std::error_code e;
    fs::remove_all(dir, e);
  }
};

const fs::path& Carpeta() {
  static const TCarpeta c;
  return c.dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
  if (n == 0) return 0;
  const fs::path& d = Carpeta();
  TOpcionesImportacionSCADA o;
  o.archivoCsv = (d / "e.csv").string();
  o.archivoSas = (d / "s.sas").string();
  o.maxMuestras = 20'000; // about 140 days: every input stays quick
  Escribir(o.archivoCsv, fuzz::Texto(datos + 1, n - 1));
  switch (datos[0] % 3) {
  case 0:
    o.columnas = "fecha=t,vel=v,dir=d,pe=p,temp=T,cgm=c,disp=a";
    o.constantes = "pres=1013,hr=70";
    break;
  case 1:
    o.porMolino = "largo";
    o.columnas = "fecha=t,molino=m,vel=v,dir=d,pe=p,temp=T,cgm=c";
    o.constantes = "pres=1013,hr=70";
    break;
  default:
    o.porMolino = "ancho";
    o.columnas = "fecha=t,vel=v{molino},pe=p{molino},dir=d{molino},cgm=c";
    o.constantes = "temp=15,pres=1013,hr=70";
    break;
  }
  if (!o.porMolino.empty()) o.archivoPmt = (d / "f.pmt").string();
  switch (datos[0] / 3 % 3) {
  case 0:
    o.zona = "UTC";
    break;
  case 1:
    o.zona = "Europe/Madrid";
    break;
  default:
    o.utcOffset = "+01:00";
    break;
  }
  try {
    const TResumenImportacionSCADA r = ImportarSCADA(o);
    LineasResumenImportacion(r);
  } catch (const std::exception&) {
  }
  return 0;
}
