// Report files of the empirical model: filtered series, S-curves, completed parameters and the
// fit's scratch table; the observer that writes them during the construction.
#include "informes/uinformes_me.h"

#include <cmath>
#include <filesystem>

#include "farm/ucarpetas.h"
#include "farm/ucurvasaeros.h"
#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/uconsola.h"
#include "num/utexto_archivos.h"

namespace {
const char kTab = '\t';
namespace fs = std::filesystem;
} // namespace

// --- TLoteArchivos ---

std::string TLoteArchivos::Destino(const std::string& archivo) {
  // Asking again for a target already in the batch returns its existing provisional name, so a
  // file written twice in one batch is renamed only once.
  for (const auto& p : pendientes_)
    if (p.first == archivo) return p.second;
  // The name is checked before anything is recorded, so an invalid name raises and leaves the
  // batch unchanged.
  ExigirNombreArchivoValido(archivo);
  pendientes_.emplace_back(archivo, NombreAlAzar(archivo, ".nuevo"));
  return pendientes_.back().second;
}

void TLoteArchivos::Publicar() {
  std::vector<std::pair<std::string, std::string>> pendientes;
  // The batch is emptied first. Files already renamed before a failure are then no longer in it,
  // and Descartar removes only the provisional files from the failing one onward.
  pendientes.swap(pendientes_);
  for (size_t i = 0; i < pendientes.size(); ++i) {
    const auto& [archivo, provisional] = pendientes[i];
    std::error_code ec;
    if (!fs::exists(provisional, ec)) continue; // a diagnostic that could not be written
    fs::rename(provisional, archivo, ec);
    if (ec) {
      // The files not yet in place are discarded with this one.
      pendientes_.assign(pendientes.begin() + long(i), pendientes.end());
      Descartar();
      throw Exception("No se pudo escribir el archivo " + archivo + ": " + ec.message());
    }
  }
}

std::string TLoteArchivos::ConNombresFinales(std::string mensaje) const {
  for (const auto& [archivo, provisional] : pendientes_)
    for (size_t i = mensaje.find(provisional); i != std::string::npos;
         i = mensaje.find(provisional, i + archivo.size()))
      mensaje.replace(i, provisional.size(), archivo);
  return mensaje;
}

void TLoteArchivos::Descartar() {
  for (const auto& p : pendientes_) {
    std::error_code ec;
    // Removal errors go into ec and are ignored, so Descartar does not throw and the destructor
    // can call it.
    fs::remove(p.second, ec);
  }
  pendientes_.clear();
}

TLoteArchivos::~TLoteArchivos() {
  Descartar();
}

std::string Destino(TLoteArchivos* lote, const std::string& archivo) {
  // Without a batch the file is written straight to its final name.
  return lote ? lote->Destino(archivo) : archivo;
}

// --- TInformesModeloEmpirico ---

namespace {
// Runs `escribir`; a failure that names a provisional file of the batch names its target instead.
template <class F> void NombrandoLosFinales(const TLoteArchivos& lote, F&& escribir) {
  try {
    escribir();
  } catch (const Exception& e) {
    throw Exception(lote.ConNombresFinales(e.what()));
  }
}
} // namespace

void TInformesModeloEmpirico::SectoresAjustados(const TParque_ModeloEmpirico& me, int pasada,
                                                const TMatR& alfaCompleto, const TMatR& vmCompleto) {
  NombrandoLosFinales(lote_, [&] {
    EscribirTablaAjusteCurvaS(me, &lote_);
    // Sectors with fewer than 4 clustered samples get no chart. The scratch table is written
    // first, then the sector charts, then the completed curves.
    for (int s = 1; s <= me.nSectores(); ++s)
      if (me.ClustersOrdenados[s - 1].Pv3.n() >= 4) GraficarSector(me, s, pasada, &lote_);
    EscribirCurvasSCompletadas(me, alfaCompleto, vmCompleto, &lote_);
  });
}

void TInformesModeloEmpirico::ModeloConstruido(const TParque_ModeloEmpirico& me) {
  NombrandoLosFinales(lote_, [&] {
    EscribirSeriesFiltradas(me, &lote_);
    EscribirCurvasS(me, &lote_);
  });
  // Reached only when both reports were written. A throw skips it, and the batch member later
  // removes every provisional file, including those from earlier sector passes.
  lote_.Publicar();
}

std::string CarpetaInformesME(const TParque_ModeloEmpirico& me) {
  return CarpetaCentral(me.ModeloTeorico->nid_central);
}

void EscribirSeriesFiltradas(const TParque_ModeloEmpirico& me, TLoteArchivos* lote) {
  const std::string archivo = ArchivoEnCarpeta(CarpetaInformesME(me), "\\series_filtradas.xlt");
  // Writing goes to the provisional path. The target's name is passed alongside it.
  TEscritorTexto f(Destino(lote, archivo), archivo);
  f.EscribirLinea("dt\tVel[m/s]\tAng[°]\tPE[MW]\tTemp[°C]\tPre[hPA]\tHumRel[%]\tCGM[MW]\tfDisp[p.u.]\t"
                  "Filt_Huecos\tFilt_Coherencia\tFilt_Disponibilidad\tFilt_CGM\tFiltro_Distancia");
  const TVectR* columnas[8] = {me.Vel, me.Ang, me.PE, me.Temp, me.Pre, me.HumRel, me.CGM, me.fDisp};
  std::string linea;
  for (int k = 1; k <= me.N; ++k) {
    // Sample k's time is the first sample's time plus (k−1) steps, in days: with 10-minute steps
    // (1/144 day), sample 145 falls one day after sample 1.
    linea = FechaHoraATexto(me.dtPrimeraMuestra + (k - 1) * me.dtEntreMuestras_dias);
    for (const TVectR* c : columnas) {
      linea += kTab;
      linea += RealATexto(c->e(k));
    }
    for (const TDAOfBoolean* fl : {&me.Filt_Huecos, &me.Filt_Coherencia, &me.Filt_Disponibilidad,
                                   &me.Filt_CGM, &me.Filtro_Distancia}) {
      linea += kTab;
      // Each filter flag is written as 1 or 0, in the same order as the header.
      linea += (*fl)[k] ? '1' : '0';
    }
    f.EscribirLinea(linea);
  }
  f.Cerrar();
  // The charts are drawn after the table is closed, into the same batch.
  GraficarFiltrados(me, lote);
}

void EscribirCurvasS(const TParque_ModeloEmpirico& me, TLoteArchivos* lote) {
  const std::string archivo = ArchivoEnCarpeta(CarpetaInformesME(me), "\\curvas_s_.xlt");
  TEscritorTexto f(Destino(lote, archivo), archivo);
  f.EscribirLinea("ang\talfa\tvm\terrc2\tcntMuestras\tMT_alfa\tMT_vm");
  const TCurvaAerogen& cp = *me.ModeloTeorico->curva_parque;
  for (int s = 1; s <= me.nSectores(); ++s) {
    // errc2 and cntMuestras may hold fewer entries than there are sectors, and a missing entry is
    // written as 0. The last two columns repeat the farm curve's alfa and vm on every row.
    f.EscribirLinea(RealATexto(me.AnguloSector(s)) + kTab + RealATexto(me.alfa.e(s)) + kTab +
                    RealATexto(me.vm.e(s)) + kTab + RealATexto(me.errc2.n() >= s ? me.errc2.e(s) : 0) + kTab +
                    std::to_string(me.cntMuestras.n() >= s ? me.cntMuestras.e(s) : 0) + kTab +
                    RealATexto(cp.alfa) + kTab + RealATexto(cp.vm));
  }
  f.Cerrar();
}

void EscribirCurvasSCompletadas(const TParque_ModeloEmpirico& me, const TMatR& alfaCompleto,
                                const TMatR& vmCompleto, TLoteArchivos* lote) {
  const std::string archivo = ArchivoEnCarpeta(CarpetaInformesME(me), "\\curvas_s_completadas_.xlt");
  TEscritorTexto f(Destino(lote, archivo), archivo);
  f.EscribirLinea("ang\talfa_completo\tvm_completo");
  // The row count follows alfaCompleto rather than nSectores, and only column 1 of each matrix is
  // written.
  for (int s = 1; s <= alfaCompleto.nf(); ++s)
    f.EscribirLinea(RealATexto(me.AnguloSector(s)) + kTab + RealATexto(alfaCompleto.e(s, 1)) + kTab +
                    RealATexto(vmCompleto.e(s, 1)));
  f.Cerrar();
}

// The scratch table of the S-curve fit holds the last sector fitted: its pairs, the measured curve
// and the fitted one. It is a diagnostic: failing to write it never spoils a good fit.
void EscribirTablaAjusteCurvaS(const TParque_ModeloEmpirico& me, TLoteArchivos* lote) {
  const TTablaAjusteCurvaS& t = me.TablaAjusteCurvaS();
  if (!t.lista) return;
  const std::string archivo = ArchivoEnCarpeta(CarpetaBasura(), "\\curva_s.xlt");
  try {
    const double PMax = me.ModeloTeorico->curva_parque->potencia_max;
    TEscritorTexto f(Destino(lote, archivo), archivo);
    f.EscribirLinea("x\ty\ts");
    for (size_t i = 0; i < t.x.size(); ++i) {
      const double x = t.x[i], y = t.y[i];
      // y is turned back into power by PMax/(e^y+1), so y = 0 gives PMax/2. Column s is the fitted
      // logistic, which equals PMax/2 at x = vm.
      f.EscribirLinea(RealATexto(x) + kTab + RealATexto(PMax / (std::exp(y) + 1)) + kTab +
                      RealATexto(PMax / (std::exp(-t.alfa * (x - t.vm)) + 1)));
    }
    f.Cerrar();
  } catch (const std::exception& e) {
    TLineaConsola() << "Aviso: no se pudo escribir la tabla de ajuste " << archivo << ": " << e.what()
                    << "\n";
  }
}
