/*
 * Turbine power curve: speeds in m/s and powers in MW for a rotor diameter, with derived tables.
 * The constructor checks sizes, then CalcularDerivados computes the rotor area, the wind power
 * density at standard air density of each speed point and its range. CalcularNominalesYLogistica
 * then finds the maximum power, the nominal and 1 % points, and fits a logistic curve.
 * PotenciaDeDp reads power from a power density, and SumarCurvas adds other curves onto this
 * curve's density points. Loading from text runs the Problema* checks on each item before
 * building.
 */
#include "farm/ucurvasaeros.h"

#include <cmath>
#include <utility>

#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

TCurvaAerogen::TCurvaAerogen(int nid_, std::string modelo_, double diametro_, TVectR curva_v_,
                             TVectR curva_P_)
    : nid(nid_), modelo(std::move(modelo_)), diametro(diametro_), curva_v(std::move(curva_v_)),
      curva_P(std::move(curva_P_)) {
  // CalcularDerivados reads point 1, so a curve with no points is refused here.
  if (curva_v.n() < 1)
    throw Exception("La curva de potencia " + std::to_string(nid) + " (" + modelo + ") no tiene puntos");
  if (curva_v.n() != curva_P.n())
    throw Exception("La curva de potencia " + std::to_string(nid) + " (" + modelo + ") tiene " +
                    std::to_string(curva_v.n()) + " velocidades y " + std::to_string(curva_P.n()) +
                    " potencias");
  CalcularDerivados();
}

TCurvaAerogen TCurvaAerogen::Create_Copia(const TCurvaAerogen& c) {
  return TCurvaAerogen(c.nid, c.modelo, c.diametro, TVectR::Create_Copia(c.curva_v),
                       TVectR::Create_Copia(c.curva_P));
}

TCurvaAerogen TCurvaAerogen::Create_LoadFromText(TLectorTexto& f) {
  TEnFormatosDB formatos;
  const int nid = f.LeerEntero("nid de la curva");
  std::string modelo = f.LeerLinea();
  const double diametro = f.LeerReal("diámetro del rotor");
  // Each item is checked right after it is read, so f.Error names the item at fault; the power
  // check needs both the speeds and the diameter.
  if (const std::string m = ProblemaDiametro(diametro); !m.empty()) f.Error(m);
  TVectR v = TVectR::Create_LoadFromText(f, "velocidades de la curva");
  if (const std::string m = ProblemaVelocidades(v); !m.empty()) f.Error(m);
  TVectR p = TVectR::Create_LoadFromText(f, "potencias de la curva");
  if (const std::string m = ProblemaPotencias(v, p, diametro); !m.empty()) f.Error(m);
  // Constructor failures, such as unequal lengths, go through f.Error like the other checks.
  try {
    return TCurvaAerogen(nid, std::move(modelo), diametro, std::move(v), std::move(p));
  } catch (const Exception& e) {
    f.Error(e.what());
  }
}

std::string TCurvaAerogen::ProblemaDiametro(double diametro) {
  // Accepts (0, DIAMETRO_MAXIMO]; a NaN fails both comparisons and is reported.
  if (diametro > 0 && diametro <= DIAMETRO_MAXIMO) return "";
  return "diámetro del rotor = " + RealATextoGeneral(diametro) + ": debe ser mayor que 0 m y como mucho " +
         RealATextoGeneral(DIAMETRO_MAXIMO) + " m";
}

std::string TCurvaAerogen::ProblemaVelocidades(const TVectR& v) {
  for (int i = 1; i <= v.n(); ++i)
    if (!std::isfinite(v.e(i)))
      return "la velocidad " + std::to_string(i) + " de la curva de potencia no es un número finito";
  if (v.n() >= 1 && v.e(1) < 0)
    return "la velocidad 1 de la curva de potencia = " + RealATextoGeneral(v.e(1)) +
           " m/s: no puede ser negativa";
  // !(a > b) also catches equal speeds and NaN, so speeds must strictly increase.
  for (int i = 2; i <= v.n(); ++i)
    if (!(v.e(i) > v.e(i - 1)))
      return "las velocidades de la curva de potencia deben crecer: el punto " + std::to_string(i) + " (" +
             RealATextoGeneral(v.e(i)) + " m/s) no supera al anterior (" + RealATextoGeneral(v.e(i - 1)) +
             " m/s)";
  return "";
}

// Upper bound: all the kinetic power of wind through the rotor at the largest curve speed and the
// maximum air density, 0.5·ρ·A·v³, converted to MW.
double TCurvaAerogen::PotenciaMaximaFisica(const TVectR& v, double diametro) {
  const double vMax = v.n() >= 1 ? v.e(v.n()) : 0;
  const double radio = 0.5 * diametro;
  return 0.5 * DENSIDAD_AIRE_MAXIMA * (PI * radio * radio) * vMax * vMax * vMax / 1e6;
}

std::string TCurvaAerogen::ProblemaPotencias(const TVectR& v, const TVectR& P, double diametro) {
  for (int i = 1; i <= P.n(); ++i)
    if (!std::isfinite(P.e(i)))
      return "la potencia " + std::to_string(i) + " de la curva de potencia no es un número finito";
  for (int i = 1; i <= P.n(); ++i)
    if (P.e(i) < 0)
      return "la potencia " + std::to_string(i) + " de la curva de potencia = " + RealATextoGeneral(P.e(i)) +
             " MW: no puede ser negativa";
  // Only with a usable diameter and speeds: the other checks name those first.
  if (!ProblemaDiametro(diametro).empty() || !ProblemaVelocidades(v).empty()) return "";
  const double tope = PotenciaMaximaFisica(v, diametro);
  for (int i = 1; i <= P.n(); ++i)
    if (P.e(i) > tope)
      return "la potencia " + std::to_string(i) + " de la curva de potencia = " + RealATextoGeneral(P.e(i)) +
             " MW: supera toda la potencia del viento que cruza el rotor de " + RealATextoGeneral(diametro) +
             " m a la mayor velocidad de la curva (" + RealATextoGeneral(tope, 6) + " MW)";
  return "";
}

std::string TCurvaAerogen::DatoImposible() const {
  std::string m = ProblemaDiametro(diametro);
  if (m.empty()) m = ProblemaVelocidades(curva_v);
  if (m.empty()) m = ProblemaPotencias(curva_v, curva_P, diametro);
  // "" when every check passes; otherwise the first problem found, prefixed with the curve's id
  // and model.
  return m.empty() ? m : "curva " + std::to_string(nid) + " (" + TextoParaMensaje(modelo) + "): " + m;
}

void TCurvaAerogen::SaveToText(TEscritorTexto& f) const {
  TEnFormatosDB formatos;
  f.EscribirEntero(nid);
  f.EscribirLinea(modelo);
  // A non-finite diameter is refused so the written file passes the check Create_LoadFromText
  // runs.
  if (!std::isfinite(diametro))
    throw Exception("No se escribe " + f.Archivo() + ": el diámetro de la curva " + std::to_string(nid) +
                    " no es un número finito");
  f.EscribirReal(diametro);
  curva_v.SaveToText(f, "velocidades de la curva");
  curva_P.SaveToText(f, "potencias de la curva");
}

void TCurvaAerogen::CalcularDerivados() {
  area = PI * ((0.5 * diametro) * (0.5 * diametro));
  n_puntos = curva_v.n();
  curva_dp = TVectR(n_puntos);
  for (int i = 1; i <= n_puntos; ++i) {
    const double v = curva_v.e(i);
    // Power density 0.5·RHO_ESTANDAR·v³ in MW/m²: v = 10 m/s gives 500·RHO_ESTANDAR/1e6.
    curva_dp.pon_e(i, v * v * v * (RHO_ESTANDAR * 0.5) / 1000000.0);
  }
  dp_min = curva_dp.e(1);
  dp_max = dp_min;
  // dp_min and dp_max do not assume the speeds are ordered; a constructed curve is not checked for
  // order.
  for (int i = 2; i <= n_puntos; ++i) {
    const double d = curva_dp.e(i);
    if (d < dp_min)
      dp_min = d;
    else if (d > dp_max)
      dp_max = d;
  }
  CalcularNominalesYLogistica();
}

void TCurvaAerogen::CalcularNominalesYLogistica() {
  potencia_max = curva_P.e(1);
  for (int i = 2; i <= n_puntos; ++i)
    if (curva_P.e(i) > potencia_max) potencia_max = curva_P.e(i);

  i_nominal = 1;
  for (int i = 1; i <= n_puntos; ++i)
    if (std::fabs(curva_P.e(i) - potencia_max) <= 1e-10) {
      i_nominal = i;
      break;
    }
  v_nominal = curva_v.e(i_nominal);
  dp_nominal = curva_dp.e(i_nominal);

  i_1pc = 1;
  // First point reaching 1 % of the maximum; with a zero maximum this is point 1.
  for (int i = 1; i <= n_puntos; ++i)
    if (curva_P.e(i) >= 0.01 * potencia_max) {
      i_1pc = i;
      break;
    }
  v_1pc = curva_v.e(i_1pc);
  dp_1pc = curva_dp.e(i_1pc);

  // Logistic approximation: ln(Pmax / P − 1) is linear in v for a logistic curve.
  const double lo = v_1pc + 1.1;
  const double hi = 0.9 * v_nominal;
  TVectR y(n_puntos);
  for (int i = i_1pc; i <= i_nominal; ++i) {
    const double v = curva_v.e(i);
    if (lo <= v && v < hi) y.pon_e(i, std::log(potencia_max / curva_P.e(i) - 1));
  }
  double a = 0, b = 0, res = 0;
  const int n = y.AproximacionLineal(curva_v, lo, hi, a, b, res);
  if (n <= 0) {
    // No point in the fitting range: the fit's value is -1 and there is no logistic reference;
    // lookups are unaffected.
    res_ajuste = -1;
    n_ajuste = 0;
    alfa = 0;
    vm = 0;
    return;
  }
  res_ajuste = res;
  n_ajuste = n;
  // With the fit written as a·v + b and the logistic as −alfa·v + alfa·vm, alfa = −a and vm =
  // b/alfa.
  alfa = -a;
  vm = b / alfa;
}

double TCurvaAerogen::PotenciaDeDp(double dp) const {
  // Outside the curve's density range the turbine gives 0.
  if (dp < dp_min || dp > dp_max) return 0;
  // dp is mapped back through curva_dp to a position, and the power is read at that position in
  // curva_P.
  const double p = curva_dp.inv_interpol(dp);
  return curva_P.interpol(p);
}

void TCurvaAerogen::SumarCurvas(const std::vector<const TCurvaAerogen*>& curvas) {
  // Each curve is evaluated at this curve's density points, so the sum keeps this grid and a point
  // outside another curve's range adds 0; curva_dp stays as it was.
  for (const TCurvaAerogen* c : curvas)
    for (int i = 1; i <= n_puntos; ++i)
      curva_P.acum_e(i, c->PotenciaDeDp(curva_dp.e(i)));
  CalcularNominalesYLogistica();
}

double TCurvaAerogen::PotenciaLogistica(double v) const {
  // Half of potencia_max at v = vm; with alfa 0, after a failed fit, it gives half the maximum at
  // every speed.
  return potencia_max / (1 + std::exp(-alfa * (v - vm)));
}
