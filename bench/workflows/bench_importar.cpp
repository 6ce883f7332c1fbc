// SCADA import of a million ten-minute rows (about 19 years): time and the process's peak memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#include "workflows/wimportar.h"

namespace fs = std::filesystem;

namespace {

// Removes the generated export when the program ends.
struct TBorrarAlSalir {
  // Path of the generated export; it stays empty until the file is complete, and in that case the
  // destructor removes nothing.
  std::string archivo;
  ~TBorrarAlSalir() {
    if (!archivo.empty()) fs::remove(archivo);
  }
} borrarAlSalir;

// A semicolon export with decimal commas and kW, local time, one stamp in 500 missing.
const std::string& ExportacionGrande() {
  // Static local: the million-row file is written once, on the first call, and later iterations
  // reuse it.
  static const std::string archivo = [] {
    const std::string a =
        (fs::temp_directory_path() / ("aurvend_bench_scada_" + std::to_string(::getpid()) + ".csv")).string();
    std::ofstream f(a, std::ios::binary);
    f << "Fecha;Viento;Direccion;Potencia kW;Temperatura;Presion;Humedad;Consigna kW;Disponibilidad\r\n";
    char linea[160];
    long long minutos = 0;
    int dia = 1, mes = 1, anio = 2000;
    static const int diasMes[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (long long i = 0; i < 1'000'000; ++i) {
      // Rows with i % 500 == 7 are skipped while the clock still advances, which leaves 2 000
      // ten-minute gaps in the million stamps.
      if (i % 500 != 7) {
        const int h = static_cast<int>(minutos / 60), m = static_cast<int>(minutos % 60);
        // Each measurement is built from an integer part and a decimal part joined by a comma. For
        // i = 3 the row reads wind "3,3", direction "3,3", power "111,3" (3 × 37), temperature
        // "3,3", pressure "1013,3", humidity 43.
        std::snprintf(linea, sizeof linea,
                      "%02d/%02d/%04d %02d:%02d;%d,%d;%d,%d;%lld,%d;%d,%d;1013,%d;%d;50000;100\r\n", dia, mes,
                      anio, h, m, static_cast<int>(i % 25), static_cast<int>(i % 10),
                      static_cast<int>(i % 360), static_cast<int>(i % 7), (i * 37) % 50000,
                      static_cast<int>(i % 10), static_cast<int>(i % 30), static_cast<int>(i % 9),
                      static_cast<int>(i % 9), static_cast<int>(40 + i % 60));
        f << linea;
      }
      // Every row, written or skipped, advances the clock by 10 minutes; 144 rows make a day.
      minutos += 10;
      if (minutos == 1440) {
        minutos = 0;
        // Gregorian leap rule: 2000 is divisible by 400, so February 2000 has 29 days.
        const bool bisiesto = anio % 4 == 0 && (anio % 100 != 0 || anio % 400 == 0);
        if (++dia > diasMes[mes - 1] + (mes == 2 && bisiesto ? 1 : 0)) {
          dia = 1;
          if (++mes > 12) {
            mes = 1;
            ++anio;
          }
        }
      }
    }
    // Registered only once the file is fully written; the global's destructor deletes it when the
    // program ends.
    borrarAlSalir.archivo = a;
    return a;
  }();
  return archivo;
}

void BM_ImportarSCADA_MillonDeFilas(benchmark::State& state) {
  TOpcionesImportacionSCADA o;
  o.archivoCsv = ExportacionGrande();
  // The series output goes next to the export and is deleted after the timed loop.
  o.archivoSas = o.archivoCsv + ".sas";
  o.columnas = "fecha=Fecha,vel=Viento,dir=Direccion,pe=Potencia kW,temp=Temperatura,pres=Presion,hr=Humedad,"
               "cgm=Consigna kW,disp=Disponibilidad";
  o.separador = ";";
  o.decimal = ",";
  o.formatoFecha = "%d/%m/%Y %H:%M";
  o.utcOffset = "+01:00";
  o.kw = "pe,cgm";
  long long muestras = 0;
  for (auto _ : state) {
    const TResumenImportacionSCADA r = ImportarSCADA(o);
    // Both iterations import the same file, so the last count stands for each of them.
    muestras = r.muestras;
  }
  state.SetItemsProcessed(state.iterations() * muestras);
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  state.counters["muestras"] = static_cast<double>(muestras);
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the peak of the
  // whole process, including the generation of the export.
  state.counters["pico_memoria_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
  fs::remove(o.archivoSas);
}
BENCHMARK(BM_ImportarSCADA_MillonDeFilas)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
