// Workflows of the theoretical model for one wind.
#include "workflows/wmodeloteorico.h"

#include "num/uauxiliares.h"

// The farm's own authorised power is the power limit.
TResultadoSimulacionMT SimularVientoMT(TParque_ModeloTeorico& parque, double dir, double v) {
  return SimularVientoMT(parque, dir, v, parque.potencia_autorizada_mw);
}

TResultadoSimulacionMT SimularVientoMT(TParque_ModeloTeorico& parque, double dir, double v, double limite) {
  TResultadoSimulacionMT r;
  // The station wind speed becomes a power density at standard air density, the form that both
  // Preparar and ResolverMeteo take.
  const double dp = DensidadPotencia(v, RHO_ESTANDAR);
  parque.Preparar(false, dir, dp, RHO_ESTANDAR);
  // ResolverMeteo fills convergio, dp_meteo_modelo and dp_libre through its reference parameters
  // and returns the farm power.
  r.potencia = parque.ResolverMeteo(RHO_ESTANDAR, dp, limite, r.convergio, r.dp_meteo_modelo, r.dp_libre);
  r.v_libre = VelocidadDeDensidad(r.dp_libre, RHO_ESTANDAR);
  // The station speed comes from the density at grid point (0, 0), scaled by the field's
  // etha_meteo_dir.
  r.v_meteo_modelo = VelocidadDeDensidad(parque.DpEnPunto(0, 0) * parque.campo.etha_meteo_dir, RHO_ESTANDAR);
  r.molinos.reserve(parque.molinos.size());
  // Read after the solve, so each turbine's values are those of this wind.
  for (const TMolino& m : parque.molinos)
    r.molinos.push_back({m.nid, m.dp_media, m.potencia});
  return r;
}

TResultadoVientoMT VientoParaPotenciaMT(TParque_ModeloTeorico& parque, double dir, double v, double P) {
  TResultadoVientoMT r;
  parque.Preparar(false, dir, DensidadPotencia(v, RHO_ESTANDAR), RHO_ESTANDAR);
  r.v = parque.VientoParaPotencia(P, r.dp_libre);
  // A negative speed from VientoParaPotencia is the mark of a target above the authorised power.
  r.excedeAutorizada = r.v < 0;
  return r;
}

std::string MensajePotenciaAutorizada(double potencia_autorizada_mw) {
  return "La central tiene una potencia autorizada de " + RealATextoGeneral(potencia_autorizada_mw) +
         " MW.\rIngrese nuevamente el valor de potencia.";
}
