// The grid pass against a plain pass kept here: every cell of every row computed from the row upstream,
// the turbines of each row in farm order, the authorised-power cap applied pass after pass. Random
// farms, directions, speeds and grid sizes, with the grid stored and with two rows only: the grid, the
// turbine results, the farm power and the station's density must be the same bit for bit.
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "comun/parque_referencia.h"
#include "farm/uparques_modeloteorico.h"

namespace {

struct TResultadoLlano {
  std::vector<double> grilla; // rows one after the other
  std::vector<double> dp, potencia;
  double P = 0;
};

// One pass of the plain field over a copy of the prepared farm p.
void PasadaLlana(TParque_ModeloTeorico& p, double rho, double escala, std::vector<double>& g) {
  const TCampoViento& c = p.campo;
  const int nf = c.rot_ny + 1, nc = c.rot_nx + 1;
  const double dpl = c.dp_libre, pl = c.peso_lateral, pc = c.peso_central, pret = c.peso_retencion;
  const double rec = c.peso_recuperacion * dpl;
  g.assign(size_t(nf) * size_t(nc), dpl);
  for (int r = 1; r <= nf; ++r) {
    double* fila = &g[size_t(r - 1) * size_t(nc)];
    if (r > 1) {
      const double* ant = fila - nc;
      for (int j = 1; j < nc - 1; ++j)
        fila[j] = (pl * (ant[j - 1] + ant[j + 1]) + pc * ant[j]) * pret + rec;
    }
    for (TMolino& m : p.molinos)
      if (m.posicion.fila == r) m.CalcularFila(fila, rho, p.fpv3pe, escala);
  }
}

// The farm's power for the free stream dpl under limite, computed with the plain pass.
TResultadoLlano SimularLlano(const TParque_ModeloTeorico& preparado, double rho, double dpl, double limite) {
  auto p = preparado.Create_Copia();
  p->campo.dp_libre = dpl;
  const double Plim = std::max(0.0, std::min(limite, p->potencia_autorizada_mw));
  TResultadoLlano r;
  double s = 1;
  for (int k = 0;; ++k) {
    PasadaLlana(*p, rho, s, r.grilla);
    double S = 0;
    for (const TMolino& m : p->molinos)
      S += m.potencia;
    const double Pnet = std::max(0.0, S - p->coef_perdidas * (S * S));
    if (Pnet <= Plim) {
      r.P = Pnet;
      break;
    }
    s = s * Plim / Pnet;
    if (k == 10) {
      for (TMolino& m : p->molinos)
        m.potencia *= s;
      r.P = Plim;
      break;
    }
  }
  for (const TMolino& m : p->molinos) {
    r.dp.push_back(m.dp_media);
    r.potencia.push_back(m.potencia);
  }
  return r;
}

std::uint64_t Bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// Simular on the farm p for the wind (dir, dp, rho) under limite, with the grid stored and with two rows,
// against the plain pass: every cell, every turbine's density and power, the farm power and the
// station's density the same bit for bit. Returns the plain result.
TResultadoLlano CompararConLlano(TParque_ModeloTeorico& p, double dir, double dp, double rho, double limite) {
  p.Preparar(true, dir, dp, rho);
  const TResultadoLlano llano = SimularLlano(p, rho, dp, limite);
  double meteoGuardada = 0;
  for (bool guardar : {true, false}) {
    SCOPED_TRACE(guardar ? "grilla guardada" : "dos filas");
    p.campo.guardarGrilla = guardar;
    p.Preparar(true, dir, dp, rho);
    double meteo;
    const double P = p.Simular(rho, dp, limite, meteo);
    EXPECT_EQ(Bits(P), Bits(llano.P));
    for (size_t i = 0; i < p.molinos.size(); ++i) {
      EXPECT_EQ(Bits(p.molinos[i].dp_media), Bits(llano.dp[i])) << "molino " << i;
      EXPECT_EQ(Bits(p.molinos[i].potencia), Bits(llano.potencia[i])) << "molino " << i;
    }
    if (guardar) {
      meteoGuardada = meteo;
      const TGrillaRotada& g = p.campo.grilla;
      EXPECT_EQ(size_t(g.nf()) * size_t(g.nc()), llano.grilla.size());
      size_t distintas = 0;
      for (size_t k = 0; k < llano.grilla.size() && k < size_t(g.nf()) * size_t(g.nc()); ++k)
        distintas += Bits(g.fila(1)[k]) != Bits(llano.grilla[k]);
      EXPECT_EQ(distintas, 0u);
    } else {
      EXPECT_EQ(Bits(meteo), Bits(meteoGuardada));
    }
  }
  return llano;
}

TEST(PasadaGrilla, IgualBitABitQueLaPasadaLlana) {
  std::mt19937_64 azar(20261213);
  auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(azar); };
  int conCeldasLibres = 0, conCapadaActiva = 0;
  for (int caso = 0; caso < 24; ++caso) {
    SCOPED_TRACE("caso " + std::to_string(caso));
    // Up to 12 turbines in 900 m × 900 m around the station, some rotors on the grid's edge (no margin).
    std::vector<std::pair<double, double>> xy;
    const int n = 1 + int(azar() % 12);
    for (int i = 0; i < n; ++i)
      xy.emplace_back(u(-450, 450), u(-450, 450));
    auto p = prueba::ParqueCon(xy, 2.0 * n);
    p->grilla_rotada_dx = u(4, 14);
    p->grilla_rotada_dy = u(0.7, 4);
    p->grilla_rotada_margen_dx = caso % 4 == 0 ? 0 : u(50, 300);
    // Weak to strong mixing and recovery.
    p->alfa_terreno = std::exp(u(std::log(0.05), std::log(5.0)));
    p->gamma_atmosfera = std::exp(u(std::log(0.1), std::log(50.0)));
    const double dir = u(0, 360), v = u(2, 26), rho = u(1.1, 1.3);
    // Half the cases under a cap below the farm's output.
    const double limite = caso % 2 ? 1e9 : u(0.2, 0.9) * 2.0 * n;
    const double dp = DensidadPotencia(v, rho);
    const TResultadoLlano llano = CompararConLlano(*p, dir, dp, rho, limite);
    for (double x : llano.grilla)
      if (Bits(x) == Bits(dp)) {
        ++conCeldasLibres;
        break;
      }
    if (llano.P == std::min(limite, p->potencia_autorizada_mw)) ++conCapadaActiva;
  }
  // The draw covers grids with cells left at the free stream and binding caps.
  EXPECT_GT(conCeldasLibres, 0);
  EXPECT_GT(conCapadaActiva, 0);
}

TEST(PasadaGrilla, EstelaQueSeApagaEnUnaFila) {
  // Rows 200 m long with the strongest recovery: a wake is gone one row downstream, so the turbine two
  // rows behind another (the same buffer row without the stored grid) sees the free stream again.
  auto p = prueba::ParqueCon({{0, 400}, {0, 800}, {0, 1200}, {30, 1000}});
  p->grilla_rotada_dy = 200;
  p->grilla_rotada_margen_dx = 300;
  p->gamma_atmosfera = 100;
  const double dp = DensidadPotencia(9, RHO_ESTANDAR);
  const TResultadoLlano llano = CompararConLlano(*p, 0, dp, RHO_ESTANDAR, 1e9);
  EXPECT_EQ(Bits(llano.dp[0]), Bits(llano.dp[1]));
}

// What Simular leaves that its callers read.
struct TSalidaSimular {
  std::uint64_t P, meteo;
  std::vector<std::uint64_t> dp, potencia;
  long long pasadas;
  bool operator==(const TSalidaSimular& o) const {
    return P == o.P && meteo == o.meteo && dp == o.dp && potencia == o.potencia;
  }
};

template <class F> TSalidaSimular Salida(TParque_ModeloTeorico& p, F simular) {
  const long long antes = p.campo.nPasadas;
  double meteo = 0;
  const double P = simular(meteo);
  TSalidaSimular r{Bits(P), Bits(meteo), {}, {}, p.campo.nPasadas - antes};
  for (const TMolino& m : p.molinos) {
    r.dp.push_back(Bits(m.dp_media));
    r.potencia.push_back(Bits(m.potencia));
  }
  return r;
}

TEST(PasadaGrilla, SimularDeNuevoDaLoMismoQueSimular) {
  // The station iteration under a setpoint, then the same farm without it from the free stream found:
  // the second simulation takes the first pass as the first left it, and only when nothing it depends
  // on differs (free stream, density, a Preparar in between, the stored grid).
  std::mt19937_64 azar(8675309);
  auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(azar); };
  int tomadas = 0;
  for (int caso = 0; caso < 12; ++caso) {
    SCOPED_TRACE("caso " + std::to_string(caso));
    std::vector<std::pair<double, double>> xy;
    const int n = 2 + int(azar() % 10);
    for (int i = 0; i < n; ++i)
      xy.emplace_back(u(-450, 450), u(-450, 450));
    auto p = prueba::ParqueCon(xy, 2.0 * n);
    p->grilla_rotada_dx = u(4, 14);
    p->grilla_rotada_dy = u(0.7, 4);
    p->campo.guardarGrilla = caso % 4 == 3;
    const double dir = u(0, 360), rho = u(1.1, 1.3), dp = DensidadPotencia(u(6, 20), rho);
    const double consigna = u(0.2, 0.9) * 2.0 * n, sinLimite = p->potencia_autorizada_mw;
    // Case by case: the free stream of the first simulation, another one, or a Preparar in between.
    const int variante = caso % 3;
    const double dpSegunda = variante == 1 ? dp * 1.01 : dp;

    p->Preparar(false, dir, dp, rho);
    const TSalidaSimular esperada =
        Salida(*p, [&](double& m) { return p->Simular(rho, dpSegunda, sinLimite, m); });

    p->Preparar(false, dir, dp, rho);
    Salida(*p, [&](double& m) { return p->Simular(rho, dp, consigna, m); });
    if (variante == 2) p->Preparar(false, dir, dp, rho);
    const TSalidaSimular de_nuevo =
        Salida(*p, [&](double& m) { return p->SimularDeNuevo(rho, dpSegunda, sinLimite, m); });

    EXPECT_TRUE(de_nuevo == esperada);
    const bool toma = variante == 0 && !p->campo.guardarGrilla;
    EXPECT_EQ(de_nuevo.pasadas, esperada.pasadas - (toma ? 1 : 0));
    tomadas += toma;
  }
  EXPECT_GT(tomadas, 0);
}

} // namespace
