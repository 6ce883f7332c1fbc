#pragma once
// The theoretical (wake-grid) model of one wind farm: the farm, its turbines and their positions, the
// .pmt model file, the wind field with wakes and the farm power, and the farm map's coordinate
// transform.
//
// Three roles, three groups in TParque_ModeloTeorico: the farm description (the .pmt fields and the
// database-only ones, plain public members that files and databases read and write), `campo` (the
// wind field's working state: grid bounds, wake grid, free stream, station factor, propagation
// weights, written only by the model's computations) and `ventana` (the map viewport, a plain value
// set by FijarVentana). The calibrator adjusts the model through the indexed ParametroCalibrable /
// FijarParametroCalibrable, never through references into it.
//
// Ownership: a TParque_ModeloTeorico owns, by value, its turbines (each owning its power curve and
// position), its farm curve, its wake grid and its station factor table. Copying a farm (copy
// constructor or Create_Copia) copies all of them, working state included, so two threads can each
// compute on their own copy; the model itself is never shared between threads.
//
// Lifecycle: a model is complete after construction (Inicializar has run). Preparar lays the grid for
// one direction, station density and air density; Simular, ResolverMeteo, VientoParaPotencia and
// DpEnPunto then read that state and overwrite the grid, the turbines' dp_media/potencia and
// campo.dp_libre. The results of the last computation stay in the model for the farm map.
//
// Grid storage: with campo.guardarGrilla (the default) a pass stores every row, so DpEnPunto and the
// farm map read any point of the field. Without it a pass keeps only the row being computed and the
// one upstream (a few kilobytes, which stay in the processor's cache) and captures the four cells
// around the station that DpEnPunto(0, 0) interpolates; the turbines' results are computed during the
// pass either way, so powers, densities and the station value are the same to the last bit. Callers
// that run many computations and read only those results (calibration, restrictions) clear it.
//
// Units: positions in metres (UTM, or relative to the meteorological station), power in MW, wind power
// density in MW/m², directions in degrees (where the wind comes from), air density in kg/m³.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "farm/ucurvasaeros.h"
#include "num/matreal.h"
#include "num/xmatdefs.h"

class TLectorTexto;
class TEscritorTexto;
// The database members below are defined in the database library: include "db/uparques_bd.h" and link
// Aurvend::db to call them.
class TDBveskCon;       // the central database's gateway connection (db/uvesk.h)
class TDataSetGenerico; // a result set of that database (db/uDataSetGenerico.h)

// --- Physical quantities (shared by the theoretical, empirical and combined models) ---
// v³ · (ρ · 0.5) / 1 000 000, MW/m².
double DensidadPotencia(double v, double rho);
// (dp / (ρ · 0.5) · 1 000 000)^(1/3), m/s.
double VelocidadDeDensidad(double dp, double rho);
// (1 − exp(−2.17 ρ)) / 0.92992926169656980727: multiplier on turbine power, 1 at ρ = 1.225.
double FactorDensidad(double rho);
// Air density from temperature (°C), pressure (hPa) and relative humidity (%); 1.18 when the result
// falls below 1.1 or above 1.3.
double DensidadAire(double t, double p, double hr);

// An owned object or none, copied deeply with its holder (used for the farm curve so the farm stays
// copyable). Reads like std::unique_ptr.
template <class T> class TPropio {
public:
  TPropio() = default;
  TPropio(std::nullptr_t) {}
  TPropio(std::unique_ptr<T> p) : p_(std::move(p)) {}
  TPropio(const TPropio& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  TPropio(TPropio&&) noexcept = default;
  TPropio& operator=(const TPropio& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  TPropio& operator=(TPropio&&) noexcept = default;
  TPropio& operator=(std::unique_ptr<T> p) {
    p_ = std::move(p);
    return *this;
  }
  TPropio& operator=(std::nullptr_t) {
    p_.reset();
    return *this;
  }
  T* get() const { return p_.get(); }
  T* operator->() const { return p_.get(); }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return bool(p_); }
  void reset() { p_.reset(); }

private:
  std::unique_ptr<T> p_;
};

// The wake grid: nf() rows (along the wind, row 1 upstream) by nc() columns (across the wind) of wind
// power densities, stored row after row in one contiguous block. Redimensionar keeps the storage when
// it is large enough, so laying a grid for a new direction allocates (and fills) nothing in the usual
// case; cells are undefined until a computation writes them.
class TGrillaRotada {
public:
  TGrillaRotada() = default;
  TGrillaRotada(const TGrillaRotada& o);
  TGrillaRotada& operator=(const TGrillaRotada& o);
  TGrillaRotada(TGrillaRotada&& o) noexcept { *this = std::move(o); }
  TGrillaRotada& operator=(TGrillaRotada&& o) noexcept {
    datos_ = std::move(o.datos_);
    capacidad_ = std::exchange(o.capacidad_, 0);
    nf_ = std::exchange(o.nf_, 0);
    nc_ = std::exchange(o.nc_, 0);
    return *this;
  }

  void Redimensionar(int nf, int nc); // contents undefined afterwards
  int nf() const { return nf_; }
  int nc() const { return nc_; }
  // Row i (1-based); fila(i)[0] is column 1.
  double* fila(int i) { return datos_.get() + size_t(i - 1) * size_t(nc_); }
  const double* fila(int i) const { return datos_.get() + size_t(i - 1) * size_t(nc_); }
  double e(int i, int j) const { return fila(i)[j - 1]; }
  void pon_e(int i, int j, double x) { fila(i)[j - 1] = x; }

private:
  std::unique_ptr<double[]> datos_;
  size_t capacidad_ = 0;
  int nf_ = 0, nc_ = 0;
};

class TPosicion {
public:
  int huso_utm = 0;
  char zona_utm = ' ';
  double xe = 0, yn = 0;        // UTM easting, northing
  double x = 0, y = 0;          // relative to the meteorological station
  double x_rot = 0;             // across the wind (working state of the wind field)
  double y_rot = 0;             // along the wind, growing downstream (working state)
  int fila = 0;                 // grid row of the turbine (working state)
  int col_ini = 0, col_fin = 0; // grid columns covered by the rotor (working state)

  TPosicion() = default;
  TPosicion(double x, double y); // Create: relative position only
  static TPosicion Create_UTM(int huso_utm, char zona_utm, double xe, double yn);
  // Two lines: "x TAB y", then "huso TAB zona TAB xe TAB yn". Tokens may also be separated by blanks,
  // commas or semicolons; a line with three tokens has a blank band letter.
  static TPosicion Create_LoadFromText(TLectorTexto& f);
  void SaveToText(TEscritorTexto& f) const;
};

class TMolino {
public:
  int nid = 0;
  int nro = 0; // number within the farm (database only, not in the .pmt file)
  int nid_curvaaero = 0;
  int nidcentral = 0;
  TCurvaAerogen curva;
  double etha = 1; // multiplies the wind power density the turbine sees
  TPosicion posicion;
  double dp_media = 0; // last computation: mean power density over the rotor's cells
  double potencia = 0; // last computation: turbine power, MW

  TMolino(int nid, int nid_curvaaero, int nidcentral, TCurvaAerogen curva, TPosicion posicion,
          double etha = 1.0);
  // nid, nid_curvaaero, nidcentral, the position block, the curve block, etha.
  static TMolino Create_LoadFromText(TLectorTexto& f);
  // The current row of a `molinos` result set, with its power curve read from `curvas_aerogen`
  // (defined in Aurvend::db, db/uparques_bd.h).
  static TMolino Create_FromDB(TDBveskCon& conexion, TDataSetGenerico& fila);
  void SaveToText(TEscritorTexto& f) const;

  // The turbine's step in its grid row (whose cells are fila_r[0..nc-1], column c at fila_r[c-1]):
  // mean density over its columns, power, wake factor applied to those cells.
  void CalcularFila(double* fila_r, double rho, double fpv3pe, double escala);
};

using TDAOFMolino = std::vector<TMolino>;

// The farm map's viewport: the equal-scale transform between the map's pixels (row 0 at the top)
// and the station-relative world coordinates (x east, y north, north up). A plain value.
struct TVentanaMapa {
  int px0 = 0, py0 = 0, px1 = 0, py1 = 0;            // pixel rectangle
  double ancho = 0, alto = 0;                        // world width and height, m
  int pw = 0, ph = 0;                                // px1 - px0, py1 - py0
  double wxmin = 0, wxmax = 0, wymin = 0, wymax = 0; // world bounds, m

  // Stores the rectangle and the world bounds, then widens the world along the axis with pixels to
  // spare, centred, so that both axes have the same scale.
  void Ajustar(int px0, int py0, int px1, int py1, double wxmin, double wxmax, double wymin, double wymax);
  // Column px0 + N(pw / ancho · (x − wxmin)), row py1 − N(ph / alto · (y − wymin)); N rounds halves to even.
  void MundoAPixel(double x, double y, int& columna, int& fila) const;
  void PixelAMundo(int columna, int fila, double& x, double& y) const;
};

// The wind field's working state: what Preparar lays for one direction and what the last
// computation left (never stored or loaded). Only TParque_ModeloTeorico writes it.
class TCampoViento {
public:
  // Rotated-grid bounds of the current Preparar: across-wind and along-wind extent, cell width and
  // length, cosine and sine of the flow angle; the grid has rot_ny + 1 rows and rot_nx + 1 columns.
  double rot_xmin = 0, rot_xmax = 0, rot_ymin = 0, rot_ymax = 0;
  double rot_dx = 0, rot_dy = 0, rot_cos = 1, rot_sin = 0;
  int rot_nx = 0, rot_ny = 0;
  TGrillaRotada grilla;       // the wake grid
  bool grilla_valida = false; // the grid holds a computed field of the current Preparar
  double dp_libre = 0;        // free-stream density of the current computation
  double etha_meteo_dir = 1;  // station factor for the current direction and speed
  double peso_lateral = 0, peso_central = 0, peso_recuperacion = 0, peso_retencion = 0;

  // Store the whole grid in each pass (farm map, DpEnPunto at any point); false: only the turbines'
  // results and the station's cells are kept, the grid's storage is released by Preparar, and
  // DpEnPunto raises an Exception for points other than the station inside the grid.
  bool guardarGrilla = true;
  long long nPasadas = 0; // grid passes run by Simular since construction (statistics)

private:
  friend class TParque_ModeloTeorico;
  // The cells DpEnPunto interpolates for one point: rows P and N, columns V and S, and the fractions
  // along (fr) and across (fc) the wind.
  struct TCeldasPunto {
    int P = 0, N = 0, V = 0, S = 0;
    double fr = 0, fc = 0;
  };
  // Turbine indices ordered by grid row (molinos order within a row), built by Preparar; the grid
  // pass walks it alongside the rows.
  std::vector<int> orden_por_fila_;
  std::vector<double> filas_pasada_; // the two rows of a pass without the stored grid
  bool grilla_guardada_ = false;     // the last pass stored the whole grid
  bool meteo_en_grilla_ = false;     // the station lies inside the grid of the current Preparar
  TCeldasPunto celdas_meteo_;        // its cells (Preparar)
  double meteo_PV_ = 0, meteo_PS_ = 0, meteo_NV_ = 0, meteo_NS_ = 0; // their values after the last pass
  // What the first pass of the last Simular left, without the stored grid: its density and free stream
  // (bits), each turbine's mean density and power, the station's cells. Cleared by Preparar and at the
  // start of every Simular.
  struct TPrimeraPasada {
    bool valida = false;
    std::uint64_t rho = 0, dp_libre = 0;
    std::vector<double> dp_media, potencia;
    double PV = 0, PS = 0, NV = 0, NS = 0;
  };
  TPrimeraPasada primera_;
};

class TParque_ModeloTeorico {
public:
  // --- Farm description: the .pmt fields (meteo_cota database only), plain values ---
  int nid_central = 0;
  int nid_modelo = 0;
  std::string nombre;
  int n_molinos = 0; // always molinos.size()
  int n_sectores_dir = 72;
  TDAOFMolino molinos;
  TPropio<TCurvaAerogen> curva_parque; // derived: no-wake sum of the turbines' curves; none without turbines
  int meteo_utm_huso = 0;
  char meteo_utm_zona = ' ';
  double meteo_utm_xe = 0, meteo_utm_yn = 0;
  double meteo_cota = 0; // database only

  double grilla_rotada_dx = 9.0;           // target cell width across the wind, m
  double grilla_rotada_dy = 1.0;           // target step along the wind, m
  double grilla_rotada_margen_dx = 1000.0; // margin around the turbines, m
  TMatR meteo_etha;                        // station factors: rows 5° direction bins, columns 1 m/s bins
  double alfa_terreno = 0.5;
  double gamma_atmosfera = 0.4;
  double fpv3pe = 1.8;
  double factor_perdidas = 0.035;
  double coef_perdidas = 0; // derived: factor_perdidas / potencia_nominal
  double potencia_nominal = 0;
  double potencia_autorizada_mw = 0;

  // --- Working state (neither stored nor loaded) ---
  TCampoViento campo;   // wind field of the last Preparar and computation
  TVentanaMapa ventana; // map viewport, set by FijarVentana

  // A farm with the default model parameters (72 sectors, alfa 0.5, gamma 0.4, fpv3pe 1.8, losses
  // 0.035, 72 × 1 station table of ones, 9 m / 1 m cells, 1000 m margin) and no turbines. Callers
  // that add turbines set n_molinos and run Inicializar.
  TParque_ModeloTeorico();
  TParque_ModeloTeorico(const TParque_ModeloTeorico&) = default;
  TParque_ModeloTeorico& operator=(const TParque_ModeloTeorico&) = default;
  TParque_ModeloTeorico(TParque_ModeloTeorico&&) noexcept = default;
  TParque_ModeloTeorico& operator=(TParque_ModeloTeorico&&) noexcept = default;

  // --- Model file (.pmt, versions 1 to 3 read, version 3 written) ---
  static std::unique_ptr<TParque_ModeloTeorico> Create_LoadFromArchi(const std::string& archivo);
  static std::unique_ptr<TParque_ModeloTeorico> CreateLoadFromFile(const std::string& archivo) {
    return Create_LoadFromArchi(archivo);
  }
  static std::unique_ptr<TParque_ModeloTeorico> Create_LoadFromText(TLectorTexto& f);
  void SaveToArchi(const std::string& archivo) const;
  void SaveToText(TEscritorTexto& f) const;
  // --- Central database: defined in Aurvend::db (src/db/uparques_bd.cpp); callers include
  // "db/uparques_bd.h" and link Aurvend::db ---
  // The farm of the current row of `centrales`, with its newest stored model; the first load creates
  // the model's rows (one in modelo_teorico, one per turbine in modelo_teorico_etha_molinos) holding
  // the default parameters. A query that fails ends the load with a message holding the gateway's
  // last error; no model is returned then.
  static std::unique_ptr<TParque_ModeloTeorico> Create_FromDB(TDBveskCon& conexion,
                                                              TDataSetGenerico& fila_central);
  // A merged farm of the member farms `nids` (each below 100; composite nid: the members' nids joined),
  // with the station of member `nid_meteo`, which must be one of them. Refused before anything is
  // written when the members do not fit.
  static std::unique_ptr<TParque_ModeloTeorico> Create_Superparque(TDBveskCon& conexion, int nid_meteo,
                                                                   const TDAofNInt& nids);
  // Writes every turbine's etha and the model parameters to the model's rows in one batch; raises, with
  // nothing written, when it cannot (see EscribirModeloEnBD in db/uparques_bd.h).
  void UpdateInDB(TDBveskCon& conexion) const;

  // A deep copy (turbines, curves, grid, station table and working state).
  std::unique_ptr<TParque_ModeloTeorico> Create_Copia() const;

  // Normalisation: authorised power at least 1e-8, coef_perdidas, farm curve rebuilt.
  void Inicializar();

  // The first physically impossible value of the farm's data as "campo = valor: condición" (or a
  // turbine's curve or position), "" when there is none: the .pmt reader refuses each at its line,
  // and a model built elsewhere (database) is checked with this before it is used or saved.
  std::string DatoImposible() const;

  // --- Wind field ---
  // Lays the grid for direction dir and fixes etha_meteo_dir (1 when etha_meteo_unitario).
  void Preparar(bool etha_meteo_unitario, double dir, double dp_meteo, double rho);
  // Farm power for free-stream density dp_libre, capped at min(limite, potencia_autorizada_mw);
  // dp_meteo_modelo receives the modelled station density.
  double Simular(double rho, double dp_libre, double limite, double& dp_meteo_modelo);
  double Simular(double rho, double dp_libre, double limite) {
    double d;
    return Simular(rho, dp_libre, limite, d);
  }
  // Simular again, the caller having changed nothing in the farm since the last Simular (after the
  // same Preparar) but the limit. When density and free stream are those of the last Simular bit for
  // bit and the grid is not stored, its first pass (scale 1, which does not depend on the limit) is
  // taken as it left the turbines and the station instead of being run again. Same results, bit for
  // bit, as Simular.
  double SimularDeNuevo(double rho, double dp_libre, double limite, double& dp_meteo_modelo);
  // Farm power for the measured station density dp_medida: iterates the free stream until the
  // modelled station density matches within 1 % (at most 101 simulations). Below 1e-10 it returns 0
  // at once, with convergio false and both densities 0. An iteration that comes back to an earlier
  // free stream bit for bit (it cycles, e.g. near the cut-in speed with the station in a wake) gives
  // the results of the 101st simulation without running the rest of the cycle.
  double ResolverMeteo(double rho, double dp_medida, double limite, bool& convergio, double& dp_meteo_modelo,
                       double& dp_libre_hallado);
  double ResolverMeteo(double rho, double dp_medida, double limite) {
    bool c;
    double d, f;
    return ResolverMeteo(rho, dp_medida, limite, c, d, f);
  }
  // Station wind speed (m/s) giving farm power P_obj at 1.225 kg/m³, or −11 when P_obj exceeds the
  // authorised power (dp_libre_salida then untouched); dp_libre_salida: free stream of the last trial.
  double VientoParaPotencia(double P_obj, double& dp_libre_salida);
  // Grid density at (x, y) relative to the station; 0 outside the grid or before any computation.
  // After a pass without the stored grid only the station (0, 0) is known (Exception elsewhere).
  double DpEnPunto(double x, double y) const;
  // The values the calibrator adjusts, by index from 0: row 1 of each column of meteo_etha, then
  // factor_perdidas as the last one. Setting factor_perdidas also updates coef_perdidas.
  int NParametrosCalibrables() const;
  double ParametroCalibrable(int i) const; // Exception for an index out of range
  void FijarParametroCalibrable(int i, double valor);
  // All of them in index order.
  TDAofNReal ParametrosCalibrables() const;

  // --- Farm map (bodies in uparques_mapa.cpp) ---
  // Fits the farm (every turbine and the station, 300 m margins) into the pixel rectangle.
  void FijarVentana(int px0, int py0, int px1, int py1);
  void MundoAPixel(double x, double y, int& columna, int& fila) const {
    ventana.MundoAPixel(x, y, columna, fila);
  }
  void PixelAMundo(int columna, int fila, double& x, double& y) const {
    ventana.PixelAMundo(columna, fila, x, y);
  }
  // The turbine nearest to the pixel, or nullptr when farther than three rotor diameters.
  TMolino* MolinoCercano(int columna, int fila);
  const TMolino* MolinoCercano(int columna, int fila) const;
  double DpEnPixel(int columna, int fila) const;

private:
  void PasadaGrilla(double rho, double escala); // one pass: boundary, propagation, turbine steps
  double SimularDesde(double rho, double dp_libre, double limite, double& dp_meteo_modelo, bool reutilizar);
  void PrimeraPasada(double rho, bool reutilizar); // the pass at scale 1, run and kept, or taken as kept
  // False when the point lies outside the grid laid by Preparar.
  bool CeldasDePunto(double x, double y, TCampoViento::TCeldasPunto& k) const;
};

// The largest wake grid Preparar lays (rows × columns); a farm whose extent and cell sizes need more
// is refused with a message giving both.
inline constexpr long long MAX_CELDAS_GRILLA = 50'000'000;

// The condition a farm field breaks ("" when the value is possible): every real finite;
// n_sectores_dir, potencia_autorizada_mw, potencia_nominal, grilla_rotada_dx and grilla_rotada_dy
// above 0; grilla_rotada_margen_dx not negative; alfa_terreno, gamma_atmosfera and fpv3pe within
// [0, 100]; factor_perdidas within [0, 1]; a turbine's "etha" within (0, ETHA_MOLINO_MAXIMO]; an
// entry of the station table ("meteo_etha") within [0, ETHA_ESTACION_MAXIMO] (the calibrator takes
// its parameters down to 0, and the wind field lifts a station factor below 0.1 to 0.1).
std::string CondicionDatoParque(const std::string& campo, double valor);
inline constexpr double ETHA_MOLINO_MAXIMO = 10.0;
inline constexpr double ETHA_ESTACION_MAXIMO = 100.0;

// The condition the station table breaks ("" when it is possible): at least one cell, every entry
// possible as above. Its rows are the wind field's 5° direction bins, whatever n_sectores_dir (stored
// models hold 36 sectors with the 72-row table), so the two counts are not tied.
std::string CondicionTablaEstacion(const TMatR& meteo_etha);

// The 72 × 1 station factor table of ones of a new model.
TMatR MeteoEthaUnitaria();
