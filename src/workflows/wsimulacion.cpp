// Workflows of the main window around a loaded model.
#include "workflows/wsimulacion.h"

#include <cmath>

#include "calibration/ucalibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "charts/ugraficador.h"
#include "empirical/uparques_modeloempirico.h"
#include "farm/ucarpetas.h"
#include "num/uauxiliares.h"

namespace {

// Air density in kg/m³, the standard sea-level value. Every conversion between speed and power
// density in this file uses it, and so does every model call, so the three models' curves share
// one density.
constexpr double kRho = 1.225;

// The text is compared, exactly, with the formatting of the current value. Any character of
// difference, even only trailing zeros, sends it through StrToReal, which may throw.
double LeerReal(const std::string& texto, double actual) {
  if (texto == RealATextoGeneral(actual)) return actual;
  return StrToReal(texto);
}

} // namespace

TTextosParametrosMT TextosParametrosMT(const TParque_ModeloTeorico& p) {
  // Brace initialisation fills the fields in their declaration order, so this list must follow the
  // field order of TTextosParametrosMT.
  return {RealATextoGeneral(p.alfa_terreno),
          RealATextoGeneral(p.gamma_atmosfera),
          RealATextoGeneral(p.fpv3pe),
          RealATextoGeneral(p.factor_perdidas),
          RealATextoGeneral(p.potencia_autorizada_mw),
          p.meteo_etha.ToStr()};
}

void LeerParametrosModeloTeorico(TParque_ModeloTeorico& p, const TTextosParametrosMT& t) {
  p.alfa_terreno = LeerReal(t.alfa_terreno, p.alfa_terreno);
  p.gamma_atmosfera = LeerReal(t.gamma_atmosfera, p.gamma_atmosfera);
  p.fpv3pe = LeerReal(t.fpv3pe, p.fpv3pe);
  p.factor_perdidas = LeerReal(t.factor_perdidas, p.factor_perdidas);
  p.potencia_autorizada_mw = LeerReal(t.potencia_autorizada_mw, p.potencia_autorizada_mw);
  if (t.meteo_etha != p.meteo_etha.ToStr()) {
    // The table is parsed into a local first. A parse that throws therefore leaves p.meteo_etha as
    // it was.
    TMatR m = TMatR::Create_FromStr(t.meteo_etha);
    p.meteo_etha = std::move(m);
  }
}

TResultadoSimulacion SimularModelos(TParque_ModeloTeorico& parque, const TCalibradorParque* calibrador,
                                    double dir, double v) {
  TResultadoSimulacion r;
  // The cap comes from the calibrator's own model when one is held. A simulation on an edited
  // parque is then limited by the calibrated farm's authorised power, not by an edited value.
  const TParque_ModeloTeorico& limite =
      calibrador != nullptr && calibrador->ModeloTeorico != nullptr ? *calibrador->ModeloTeorico : parque;
  r.mt = SimularVientoMT(parque, dir, v, limite.potencia_autorizada_mw);
  // Without an empirical model, conModeloEmpirico, P_ME and peso keep their defaults: false, 0 and
  // −1.
  if (calibrador != nullptr && calibrador->ModeloEmpirico) {
    r.conModeloEmpirico = true;
    const TPotenciaRepresentantes pr =
        calibrador->ModeloEmpirico->PotenciaRepresentantes(dir, DensidadPotencia(v, kRho), kRho);
    r.P_ME = pr.P;
    r.peso = pr.peso;
  }
  return r;
}

std::unique_ptr<TCalibradorParque> CargarCalibrador(const std::string& archivo) {
  return TCalibradorParque::CreateLoadFromFile(archivo);
}

std::unique_ptr<TParque_ModeloCombinado> CargarModeloCalibrado(const std::string& archivo,
                                                               std::string& archivoComparacion) {
  auto mc = TParque_ModeloCombinado::CreateLoadFromFile(archivo);
  // The path is fixed, so each load overwrites the previous comparison table. If CompararCurvas
  // throws, the loaded model is destroyed with mc and nothing is returned.
  archivoComparacion = ArchivoEnCarpeta(CarpetaBasura(), "compartivacurvas.xlt");
  mc->CompararCurvas(archivoComparacion);
  return mc;
}

int CambiarEthaMolinos(TParque_ModeloTeorico& parque, double x, bool todos, TMolino* seleccionado) {
  if (todos) {
    for (TMolino& m : parque.molinos)
      m.etha = x;
    return int(parque.molinos.size());
  }
  if (seleccionado == nullptr) return 0;
  seleccionado->etha = x;
  return 1;
}

// These members are defaulted here, not in the header. The unique_ptr<TGrafico> destructor then
// compiles where TGrafico is complete; the header only forward-declares it.
TCurvasModelos::TCurvasModelos() = default;
TCurvasModelos::TCurvasModelos(TCurvasModelos&&) noexcept = default;
TCurvasModelos::~TCurvasModelos() = default;

TCurvasModelos GraficoCurvasModelos(TParque_ModeloTeorico& parque, const TCalibradorParque& calibrador,
                                    TParque_ModeloCombinado& MC, double d) {
  if (!calibrador.ModeloEmpirico)
    throw Exception("El calibrador no tiene modelo empírico: cargue un calibrador (.clp) o un modelo "
                    "calibrado (.pmc).");
  const TParque_ModeloEmpirico& me = *calibrador.ModeloEmpirico;
  const double limite = calibrador.ModeloTeorico->potencia_autorizada_mw;
  TCurvasModelos r;
  for (int k = 1; k <= me.Pv3Medio.n(); ++k) {
    // Band centres are stored as power densities and turned back into speeds, because the combined
    // model takes a speed. dp is recomputed from vk, so the three models see the same input.
    const double vk = VelocidadDeDensidad(me.Pv3Medio.e(k), kRho);
    const double dp = DensidadPotencia(vk, kRho);
    // Preparar mutates parque and must precede each ResolverMeteo. After the loop, parque holds
    // the last band's preparation.
    parque.Preparar(false, d, dp, kRho);
    r.MW_MT.push_back(parque.ResolverMeteo(kRho, dp, limite));
    r.MW_ME.push_back(me.PotenciaRepresentantes(d, dp, kRho).P);
    r.MW_MC.push_back(MC.CalcularPotencia(vk, d, kRho, 1000000, false).PSinCGM);
    r.v.push_back(vk);
  }
  AsegurarAplicacionGrafica();
  r.grafico = std::make_unique<TGrafico>("PE_Cluster", 2, 0);
  TGrafico* g = r.grafico.get();
  g->titulo = "Potencias ME y MT para el ángulo: " + RealATextoFijo(d, 1) + "°";
  g->ejeX.titulo = "Velocidad de viento [m/s]";
  g->ejeY.titulo = "Potencia eléctrica [MW]";
  TSerieGrafico* sx = g->NuevaSerie("v", r.v, nullptr, "##.##", true);
  // Marker and fill always take the series colour. The line is drawn only when `linea` is set, so
  // MW_MC appears as markers alone.
  auto serie = [&](const char* nombre, const TDAofNReal& y, TColor color, bool linea) {
    TSerieGrafico* s = g->NuevaSerie(nombre, y, sx);
    s->colorLinea = linea ? color : clNinguno;
    s->colorMarcador = color;
    s->colorRelleno = color;
    s->radioMarcador = 2;
  };
  serie("MW_ME", r.MW_ME, ColorRGB(0, 128, 0), true);
  serie("MW_MT", r.MW_MT, ColorRGB(0, 0, 255), true);
  serie("MW_MC", r.MW_MC, ColorRGB(255, 0, 0), false);
  // For example, d = 247.5 gives "curvas_MW_PE_MT_24750.jpg". Two directions less than 0.01° apart
  // share a name and overwrite each other.
  r.archivoImagen = ArchivoEnCarpeta(
      CarpetaBasura(), "curvas_MW_PE_MT_" + std::to_string((long long)std::trunc(100 * d)) + ".jpg");
  g->SaveToJPG(r.archivoImagen, 2100, 1000, 100);
  return r;
}
