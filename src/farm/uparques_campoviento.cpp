// The wind field of the theoretical model: the wake grid laid along the wind, its propagation from the
// upstream edge, each turbine's extraction and wake, the farm power with losses and the authorised
// power cap, the search for the free stream that reproduces the station's wind, and the inverse search
// of the station wind for a target power.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "farm/uparques_modeloteorico.h"
#include "num/uauxiliares.h"
#include "num/utexto_archivos.h"

// --- Physical quantities ---

double DensidadPotencia(double v, double rho) {
  return v * v * v * (rho * 0.5) / 1000000.0;
}

double VelocidadDeDensidad(double dp, double rho) {
  return std::pow(dp / (rho * 0.5) * 1000000.0, 1.0 / 3.0);
}

double FactorDensidad(double rho) {
  return (1 - std::exp(-2.17 * rho)) / 0.92992926169656980727;
}

double DensidadAire(double t, double p, double hr) {
  const double rho = (0.34848 * p - 0.009 * hr * std::exp(0.061 * t)) / (t + 273.16);
  if (rho < 1.1 || rho > 1.3) return 1.18;
  return rho;
}

// --- Turbine step ---

void TMolino::CalcularFila(double* fila_r, double rho, double fpv3pe, double escala) {
  const int c0 = posicion.col_ini, c1 = posicion.col_fin;
  double suma = 0;
  for (int c = c0; c <= c1; ++c)
    suma += fila_r[c - 1];
  dp_media = suma / double(c1 - c0 + 1);
  potencia = curva.PotenciaDeDp(etha * dp_media) * FactorDensidad(rho) * escala;
  double h;
  if (dp_media < 1e-15)
    h = 0.01;
  else
    h = fpv3pe * (potencia / curva.area) / dp_media;
  // A rotor that would take more than the wind brings (h > 1) leaves the lower bound of the factor.
  if (!(h >= 0)) h = 0;
  if (h > 1) h = 1;
  double f = std::pow(1 - std::pow(h, 2.0 / 3.0), 1.5);
  if (!(f < 0.999999)) f = 0.999999;
  if (!(f > 1e-5)) f = 1e-5;
  for (int c = c0; c <= c1; ++c)
    fila_r[c - 1] *= f;
}

// --- Grid layout ---

namespace {
// The station iteration stops after this many simulations without convergence, plus one.
constexpr int kMaxIteracionesMeteo = 100;
// The 1-based cell of a grid coordinate z (in cells): z rounded, halves to even, plus one, kept in
// lo..hi. Clamped before the conversion, so a huge rotor or coordinate (or a NaN: lo) stays an int.
int CeldaAcotada(double z, int lo, int hi) {
  const double i = std::nearbyint(z) + 1;
  return i >= lo ? (i <= hi ? int(i) : hi) : lo;
}

std::string MensajeGrillaExcesiva(const TParque_ModeloTeorico& p, double ancho, double largo) {
  auto metros = [](double x) { return std::fabs(x) < 1e15 ? RealATextoFijo(x, 0) : RealATextoGeneral(x, 6); };
  return "La grilla de estelas del parque \"" + TextoParaMensaje(p.nombre) +
         "\" no se puede construir: el parque con su margen mide " + metros(ancho) +
         " m a través del viento y " + metros(largo) + " m a lo largo, y con celdas de " +
         RealATextoGeneral(p.grilla_rotada_dx, 6) + " m x " + RealATextoGeneral(p.grilla_rotada_dy, 6) +
         " m necesitaría más de " + std::to_string(MAX_CELDAS_GRILLA) +
         " celdas (grilla_rotada_dx, grilla_rotada_dy, grilla_rotada_margen_dx o las coordenadas de los "
         "molinos)";
}
} // namespace

void TParque_ModeloTeorico::Preparar(bool etha_meteo_unitario, double dir, double dp_meteo, double rho) {
  Inicializar();
  campo.primera_.valida = false;

  // Station factor for this direction and speed.
  if (etha_meteo_unitario) {
    campo.etha_meteo_dir = 1;
  } else {
    const double v = VelocidadDeDensidad(dp_meteo, rho);
    double e;
    if (meteo_etha.nf() >= 2 && meteo_etha.nc() >= 1)
      e = meteo_etha.interpol2(dir * 0.2, v - 2);
    else if (meteo_etha.nf() == 1 && meteo_etha.nc() >= 1)
      e = meteo_etha.fila(1).interpol(v - 2); // one direction bin: the speed interpolation alone
    else
      e = 1;
    campo.etha_meteo_dir = e > 0.1 ? e : 0.1;
  }

  const double theta = (dir + 180) * dos_pi / 360;
  // A direction so large that its angle overflows has no rotation: every grid bound would be NaN.
  if (!std::isfinite(theta))
    throw Exception("Dirección del viento no válida para el parque \"" + TextoParaMensaje(nombre) +
                    "\": " + RealATextoGeneral(dir) + " grados");
  campo.rot_cos = std::cos(theta);
  campo.rot_sin = std::sin(theta);

  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (TMolino& m : molinos) {
    TPosicion& p = m.posicion;
    p.x_rot = campo.rot_cos * p.x - campo.rot_sin * p.y;
    p.y_rot = campo.rot_sin * p.x + campo.rot_cos * p.y;
    if (p.x_rot < xmin)
      xmin = p.x_rot;
    else if (p.x_rot > xmax)
      xmax = p.x_rot;
    if (p.y_rot < ymin)
      ymin = p.y_rot;
    else if (p.y_rot > ymax)
      ymax = p.y_rot;
  }
  const double m = grilla_rotada_margen_dx;
  xmin -= m;
  xmax += m;
  ymin -= 0.5 * m;
  ymax += 0.5 * m;
  // Without a margin, turbines in one line (or a single one at the station) leave no extent: one
  // cell of the target size then keeps the cell sizes and the propagation weights finite.
  if (!(xmax > xmin)) xmax = xmin + grilla_rotada_dx;
  if (!(ymax > ymin)) ymax = ymin + grilla_rotada_dy;

  // At least one cell each way, so that a degenerate extent never divides by zero. The cell counts
  // are checked as reals before any conversion: a far turbine or a tiny cell must not ask for a
  // grid beyond MAX_CELDAS_GRILLA.
  const double cuentaX = (xmax - xmin) / grilla_rotada_dx + 0.999;
  const double cuentaY = (ymax - ymin) / grilla_rotada_dy + 0.999;
  if (!(std::max(cuentaX, 1.0) * std::max(cuentaY, 1.0) <= double(MAX_CELDAS_GRILLA)))
    throw Exception(MensajeGrillaExcesiva(*this, xmax - xmin, ymax - ymin));
  int nX = int(cuentaX);
  if (nX < 1) nX = 1;
  const double dX = (xmax - xmin) / nX;
  int nY = int(cuentaY);
  if (nY < 1) nY = 1;
  const double dY = (ymax - ymin) / nY;
  campo.rot_xmin = xmin;
  campo.rot_xmax = xmax;
  campo.rot_ymin = ymin;
  campo.rot_ymax = ymax;
  campo.rot_dx = dX;
  campo.rot_dy = dY;
  campo.rot_nx = nX;
  campo.rot_ny = nY;

  campo.peso_lateral = 0.5 * (1 - std::exp(-alfa_terreno * dY / dX));
  campo.peso_central = 1 - 2 * campo.peso_lateral;
  campo.peso_recuperacion = 1 - std::exp(-gamma_atmosfera * dY / 500);
  campo.peso_retencion = 1 - campo.peso_recuperacion;

  if (campo.guardarGrilla)
    campo.grilla.Redimensionar(nY + 1, nX + 1);
  else
    campo.grilla = TGrillaRotada();
  campo.grilla_valida = false;
  campo.meteo_en_grilla_ = CeldasDePunto(0, 0, campo.celdas_meteo_);

  // Rows and rotor columns of every turbine, kept inside the grid (small margins could otherwise put
  // a rotor past its edges).
  for (TMolino& t : molinos) {
    TPosicion& p = t.posicion;
    const double D = t.curva.diametro;
    p.fila = CeldaAcotada((p.y_rot - ymin) / dY, 1, nY + 1);
    p.col_ini = CeldaAcotada((p.x_rot - 0.5 * D - xmin) / dX, 1, nX + 1);
    p.col_fin = CeldaAcotada((p.x_rot + 0.5 * D - xmin) / dX, 1, nX + 1);
    if (p.col_fin < p.col_ini) p.col_fin = p.col_ini;
  }
  campo.orden_por_fila_.resize(molinos.size());
  for (size_t i = 0; i < molinos.size(); ++i)
    campo.orden_por_fila_[i] = int(i);
  std::stable_sort(campo.orden_por_fila_.begin(), campo.orden_por_fila_.end(), [this](int a, int b) {
    return molinos[size_t(a)].posicion.fila < molinos[size_t(b)].posicion.fila;
  });
}

// --- One pass over the grid ---

namespace {
// Inner columns of one row from the row upstream: n cells, ant[-1] and ant[n] being the neighbours
// of the first and last. The arithmetic of each cell is exactly
// (pl·(left + right) + pc·centre)·pret + rec. The wider vectors of processors that have them are
// used when the row is in cache (same operations per cell, no fused multiply–add).
__attribute__((target_clones("avx512f", "avx2", "default"))) void PropagarFila(const double* __restrict ant,
                                                                               double* __restrict act, int n,
                                                                               double pl, double pc,
                                                                               double pret, double rec) {
#pragma GCC ivdep
  for (int j = 0; j < n; ++j)
    act[j] = (pl * (ant[j - 1] + ant[j + 1]) + pc * ant[j]) * pret + rec;
}

// Whether two reals are the same bit for bit (a cell "still the free stream" must be exactly it, sign of
// zero included).
bool MismosBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The columns lo..hi (0-based, over the whole row) of a row that may hold something other than the
// free stream; every other cell of the row holds it exactly. Empty when lo > hi.
struct TTramo {
  int lo, hi;
  bool Vacio() const { return lo > hi; }
  void Unir(int a, int b) {
    lo = std::min(lo, a);
    hi = std::max(hi, b);
  }
};
} // namespace

void TParque_ModeloTeorico::PasadaGrilla(double rho, double escala) {
  const int nf = campo.rot_ny + 1, nc = campo.rot_nx + 1;
  const double dpl = campo.dp_libre;
  const double pl = campo.peso_lateral, pc = campo.peso_central, pret = campo.peso_retencion;
  const double rec = campo.peso_recuperacion * dpl;
  const int* turno = campo.orden_por_fila_.data();
  const int* const fin = turno + campo.orden_por_fila_.size();
  TMolino* const mol = molinos.data();

  // Most of the grid never feels a wake: a cell whose three upstream neighbours hold the free stream
  // exactly gets the free stream again whenever the cell update maps it onto itself bit for bit (checked
  // here with the same operations). Each row is then computed only over the span that differs from
  // the free stream in the row upstream, widened by one cell each way, and trimmed back to the cells
  // that really differ; the rest of the row holds the free stream. Otherwise every cell is computed.
  const bool porTramos = MismosBits((pl * (dpl + dpl) + pc * dpl) * pret + rec, dpl);

  // Rows are written one after the other into the grid, or alternately into two buffer rows.
  const bool guardar = campo.guardarGrilla;
  double* base;
  if (guardar) {
    if (campo.grilla.nf() != nf || campo.grilla.nc() != nc) campo.grilla.Redimensionar(nf, nc);
    base = campo.grilla.fila(1);
  } else {
    campo.filas_pasada_.resize(2 * size_t(nc));
    base = campo.filas_pasada_.data();
  }
  // The station's cells are taken from their rows once the rows are final (after the turbine steps).
  const int mP = campo.meteo_en_grilla_ ? campo.celdas_meteo_.P : 0,
            mN = campo.meteo_en_grilla_ ? campo.celdas_meteo_.N : 0;
  const int mV = campo.celdas_meteo_.V, mS = campo.celdas_meteo_.S;

  // Fills the interior cells a..b (clipped to 1..nc-2) of a row with the free stream.
  auto libre = [&](double* f, int a, int b) {
    a = std::max(a, 1);
    b = std::min(b, nc - 2);
    if (a <= b) std::fill(f + a, f + b + 1, dpl);
  };
  // The turbines of grid row r act on their rotor cells, which join the differing span.
  auto molinosDeFila = [&](int r, double* f, TTramo& tramo) {
    for (; turno != fin && mol[*turno].posicion.fila == r; ++turno) {
      TMolino& m = mol[*turno];
      m.CalcularFila(f, rho, fpv3pe, escala);
      tramo.Unir(m.posicion.col_ini - 1, m.posicion.col_fin - 1);
    }
  };
  auto estacion = [&](int r, const double* f) {
    if (r == mP) {
      campo.meteo_PV_ = f[mV - 1];
      campo.meteo_PS_ = f[mS - 1];
    }
    if (r == mN) {
      campo.meteo_NV_ = f[mV - 1];
      campo.meteo_NS_ = f[mS - 1];
    }
  };

  // With two buffer rows, the span each of them may still hold from two rows back: those cells are
  // set back to the free stream where the new row is not computed.
  TTramo resto[2] = {{nc, -1}, {nc, -1}};
  double* fila = base;
  std::fill(fila, fila + (guardar ? nc : 2 * size_t(nc)), dpl);
  TTramo tramo{nc, -1};
  molinosDeFila(1, fila, tramo);
  estacion(1, fila);
  resto[0] = tramo;

  // Without the stored grid nothing reads the rows past the last turbine and the station's rows: the
  // pass ends there.
  int ultima = nf;
  if (!guardar) {
    const std::vector<int>& orden = campo.orden_por_fila_;
    ultima = std::max(orden.empty() ? 1 : molinos[size_t(orden.back())].posicion.fila, std::max(mP, mN));
    ultima = std::min(ultima, nf);
  }
  for (int r = 2; r <= ultima; ++r) {
    const double* ant = fila;
    const int b = guardar ? 0 : (fila == base ? 1 : 0);
    fila = guardar ? fila + nc : base + size_t(b) * size_t(nc);
    fila[0] = dpl;
    fila[nc - 1] = dpl;
    if (!porTramos) {
      PropagarFila(ant + 1, fila + 1, nc - 2, pl, pc, pret, rec);
    } else {
      // Interior cells with a neighbour in the upstream span.
      int a = std::max(tramo.lo - 1, 1), z = std::min(tramo.hi + 1, nc - 2);
      const TTramo viejo = guardar ? TTramo{1, nc - 2} : resto[b];
      if (a > z) {
        libre(fila, viejo.lo, viejo.hi);
      } else {
        libre(fila, viejo.lo, std::min(viejo.hi, a - 1));
        libre(fila, std::max(viejo.lo, z + 1), viejo.hi);
        PropagarFila(ant + a, fila + a, z - a + 1, pl, pc, pret, rec);
        while (a <= z && MismosBits(fila[a], dpl))
          ++a;
        while (z >= a && MismosBits(fila[z], dpl))
          --z;
      }
      tramo = TTramo{a, z};
      if (tramo.Vacio()) tramo = TTramo{nc, -1};
    }
    molinosDeFila(r, fila, tramo);
    estacion(r, fila);
    if (!guardar) resto[b] = porTramos ? tramo : TTramo{0, nc - 1};
  }
  campo.grilla_guardada_ = guardar;
  campo.grilla_valida = true;
  ++campo.nPasadas;
}

// --- Farm power ---

void TParque_ModeloTeorico::PrimeraPasada(double rho, bool reutilizar) {
  TCampoViento::TPrimeraPasada& primera = campo.primera_;
  const size_t n = molinos.size();
  if (reutilizar) {
    for (size_t i = 0; i < n; ++i) {
      molinos[i].dp_media = primera.dp_media[i];
      molinos[i].potencia = primera.potencia[i];
    }
    campo.meteo_PV_ = primera.PV;
    campo.meteo_PS_ = primera.PS;
    campo.meteo_NV_ = primera.NV;
    campo.meteo_NS_ = primera.NS;
    campo.grilla_guardada_ = false;
    campo.grilla_valida = true;
    return;
  }
  PasadaGrilla(rho, 1);
  if (campo.guardarGrilla) return;
  primera.dp_media.resize(n);
  primera.potencia.resize(n);
  for (size_t i = 0; i < n; ++i) {
    primera.dp_media[i] = molinos[i].dp_media;
    primera.potencia[i] = molinos[i].potencia;
  }
  primera.PV = campo.meteo_PV_;
  primera.PS = campo.meteo_PS_;
  primera.NV = campo.meteo_NV_;
  primera.NS = campo.meteo_NS_;
  primera.rho = std::bit_cast<std::uint64_t>(rho);
  primera.dp_libre = std::bit_cast<std::uint64_t>(campo.dp_libre);
  primera.valida = true;
}

double TParque_ModeloTeorico::Simular(double rho, double dp_libre_, double limite, double& dp_meteo_modelo) {
  return SimularDesde(rho, dp_libre_, limite, dp_meteo_modelo, false);
}

double TParque_ModeloTeorico::SimularDeNuevo(double rho, double dp_libre_, double limite,
                                             double& dp_meteo_modelo) {
  return SimularDesde(rho, dp_libre_, limite, dp_meteo_modelo, true);
}

double TParque_ModeloTeorico::SimularDesde(double rho, double dp_libre_, double limite,
                                           double& dp_meteo_modelo, bool reutilizar) {
  // The farm delivers between nothing and its authorised power: a negative limit is no output (a NaN
  // one, no limit).
  const double Plim = std::max(0.0, limite < potencia_autorizada_mw ? limite : potencia_autorizada_mw);
  TCampoViento::TPrimeraPasada& primera = campo.primera_;
  reutilizar = reutilizar && primera.valida && primera.rho == std::bit_cast<std::uint64_t>(rho) &&
               primera.dp_libre == std::bit_cast<std::uint64_t>(dp_libre_) && !campo.guardarGrilla &&
               primera.potencia.size() == molinos.size();
  if (!reutilizar) primera.valida = false;
  campo.dp_libre = dp_libre_;
  double s = 1;
  int k = 0;
  double resultado;
  for (bool primeraVuelta = true;; primeraVuelta = false) {
    if (primeraVuelta)
      PrimeraPasada(rho, reutilizar);
    else
      PasadaGrilla(rho, s);
    double S = 0;
    for (const TMolino& m : molinos)
      S += m.potencia;
    double Pnet = S - coef_perdidas * (S * S);
    if (Pnet < 0) Pnet = 0;
    if (Pnet <= Plim) {
      resultado = Pnet;
      break;
    }
    s = s * Plim / Pnet;
    if (k < 10) {
      ++k;
      continue;
    }
    // Eleven passes still above the limit: scale the last powers and deliver the limit itself.
    for (TMolino& m : molinos)
      m.potencia *= s;
    resultado = Plim;
    break;
  }
  dp_meteo_modelo = DpEnPunto(0, 0) * campo.etha_meteo_dir;
  return resultado;
}

double TParque_ModeloTeorico::ResolverMeteo(double rho, double dp_medida, double limite, bool& convergio,
                                            double& dp_meteo_modelo, double& dp_libre_hallado) {
  if (!std::isfinite(dp_medida) || !std::isfinite(rho))
    throw Exception("La densidad de potencia del viento en la estación (" + RealATextoGeneral(dp_medida) +
                    " MW/m²) o la densidad del aire (" + RealATextoGeneral(rho) +
                    " kg/m³) no es un número finito: el viento no es posible");
  if (dp_medida < 1e-10) {
    convergio = false;
    dp_meteo_modelo = 0;
    dp_libre_hallado = 0;
    return 0;
  }
  double f = dp_medida / campo.etha_meteo_dir;
  convergio = false;
  int k = 0;
  double P = 0, d = 0;
  // The free streams simulated so far: probados[i] is the input of simulation i (k simulations have
  // failed to converge before simulation k). A simulation depends on its free stream alone (the grid
  // laid by Preparar does not change), so once f equals an earlier input bit for bit the iteration
  // repeats that cycle to its end; the last simulation is then run on its input straight away.
  std::array<std::uint64_t, kMaxIteracionesMeteo + 1> probados;
  for (;;) {
    probados[size_t(k)] = std::bit_cast<std::uint64_t>(f);
    P = Simular(rho, f, limite, d);
    const double g = dp_medida / d;
    if (std::fabs(g - 1) < 0.01) {
      convergio = true;
    } else {
      ++k;
      f = f * g;
    }
    if (convergio || k > kMaxIteracionesMeteo) break;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(f);
    int j = 0;
    while (j < k && probados[size_t(j)] != bits)
      ++j;
    if (j < k) {
      // f is input j again: simulation m >= j has the input of j + (m - j) mod (k - j).
      const int ultima = j + (kMaxIteracionesMeteo - j) % (k - j);
      if (ultima != k - 1) {
        const double fu = std::bit_cast<double>(probados[size_t(ultima)]);
        P = Simular(rho, fu, limite, d);
        f = fu;
      } else {
        f = std::bit_cast<double>(probados[size_t(k - 1)]);
      }
      const double gu = dp_medida / d;
      f = f * gu;
      break;
    }
  }
  dp_meteo_modelo = d;
  dp_libre_hallado = f;
  return P;
}

double TParque_ModeloTeorico::VientoParaPotencia(double P_obj, double& dp_libre_salida) {
  if (P_obj > potencia_autorizada_mw) return -11;
  double v_lo = 0, P_lo = 0;
  double v_hi = 20, P_hi = potencia_autorizada_mw;
  double v = 20;
  double err = std::fabs(P_hi - P_lo);
  int k = 0;
  bool listo = false;
  while (!listo && err > 0.01) {
    v = v_lo + (P_obj - P_lo) * (v_hi - v_lo) / (P_hi - P_lo);
    bool conv;
    double dmet;
    const double P = ResolverMeteo(RHO_ESTANDAR, DensidadPotencia(v, RHO_ESTANDAR), potencia_autorizada_mw,
                                   conv, dmet, dp_libre_salida);
    err = std::fabs(P_obj - P);
    ++k;
    if (P > P_obj) {
      v_hi = v;
      P_hi = P;
    } else {
      v_lo = v;
      P_lo = P;
    }
    if (P > potencia_autorizada_mw) {
      listo = true;
      v = 20;
    }
    if (k > 300 || v_hi == v_lo) listo = true;
  }
  return v;
}

bool TParque_ModeloTeorico::CeldasDePunto(double x, double y, TCampoViento::TCeldasPunto& k) const {
  const double xr = campo.rot_cos * x - campo.rot_sin * y;
  const double yr = campo.rot_sin * x + campo.rot_cos * y;
  // Written so that a NaN coordinate (or grid bound) is outside as well.
  if (!(xr >= campo.rot_xmin && xr <= campo.rot_xmax && yr >= campo.rot_ymin && yr <= campo.rot_ymax))
    return false;
  const double J = (yr - campo.rot_ymin) / campo.rot_dy;
  const double Q = (xr - campo.rot_xmin) / campo.rot_dx;
  if (!std::isfinite(J) || !std::isfinite(Q)) return false;
  const double tJ = std::trunc(J), tQ = std::trunc(Q);
  // Rounding may put a point on the far edge one cell past the last row or column.
  k.P = std::min(int(tJ) + 1, campo.rot_ny + 1);
  k.N = std::min(k.P + 1, campo.rot_ny + 1);
  k.V = std::min(int(tQ) + 1, campo.rot_nx + 1);
  k.S = std::min(k.V + 1, campo.rot_nx + 1);
  k.fr = J - tJ;
  k.fc = Q - tQ;
  return true;
}

double TParque_ModeloTeorico::DpEnPunto(double x, double y) const {
  if (!campo.grilla_valida) return 0;
  TCampoViento::TCeldasPunto k;
  if (!CeldasDePunto(x, y, k)) return 0;
  double PV, PS, NV, NS;
  if (campo.grilla_guardada_) {
    PV = campo.grilla.e(k.P, k.V);
    PS = campo.grilla.e(k.P, k.S);
    NV = campo.grilla.e(k.N, k.V);
    NS = campo.grilla.e(k.N, k.S);
  } else if (campo.meteo_en_grilla_ && k.P == campo.celdas_meteo_.P && k.N == campo.celdas_meteo_.N &&
             k.V == campo.celdas_meteo_.V && k.S == campo.celdas_meteo_.S) {
    PV = campo.meteo_PV_;
    PS = campo.meteo_PS_;
    NV = campo.meteo_NV_;
    NS = campo.meteo_NS_;
  } else {
    throw Exception("El campo de viento del parque \"" + nombre +
                    "\" se calculó sin guardar la grilla de estelas: solo se conoce la densidad en la "
                    "estación meteorológica.");
  }
  const double fr = k.fr, fc = k.fc;
  return (PV * (1 - fc) + PS * fc) * (1 - fr) + (NV * (1 - fc) + NS * fc) * fr;
}
