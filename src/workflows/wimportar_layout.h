#pragma once
// Bringing a real farm in, its turbines: the layout (one CSV file of turbines, one of power curves)
// and the station's position as the farm's theoretical model file. The files are read with the
// small-table reader of ulectorcsv.h.
//
// Invariants: the model is whole before anything is written (every row and field checked, curves
// built); positions are in metres relative to the station, UTM zone of the station; powers in MW,
// speeds in m/s, diameters in m.
#include <memory>
#include <string>

#include "farm/uparques_modeloteorico.h"

// The longest farm name accepted (bytes): the name becomes part of file names (the calibrator's).
inline constexpr size_t kMaxNombreParque = 120;

struct TOpcionesImportacionLayout {
  std::string archivoMolinos; // header id,curva,xe,yn[,etha]
  std::string archivoCurvas;  // header curva,modelo,diametro,v,p (one row per point)
  std::string estacion;       // "HUSO ZONA XE YN COTA"
  int nid = 0;
  std::string nombre;
  double potenciaAutorizada = 0; // MW
  std::string archivoPmt;        // empty: the farm's model file <base>/c<nid>/c<nid>_parque_mt.pmt
};

// The farm model built from the two files with the parameters of a new model (72 sectors, alfa 0.5,
// gamma 0.4, fpv3pe 1.8, losses 0.035, nominal = authorised power, 72 × 1 station table of ones,
// 9 m / 1 m cells, 1000 m margin, etha 1 unless the layout gives it); turbine positions relative to the
// station. nid_modelo is 0 (no database row). Raises naming the file, line and field on a mistake: a
// row with another number of fields than its header, a header name found twice, a name longer than
// kMaxNombreParque.
std::unique_ptr<TParque_ModeloTeorico> ModeloDesdeLayout(const TOpcionesImportacionLayout& o);

// The model file written: archivoPmt, or the farm's model file when empty.
std::string ArchivoModeloLayout(const TOpcionesImportacionLayout& o);

// ModeloDesdeLayout, then the model file written; returns the file name.
std::string ImportarLayout(const TOpcionesImportacionLayout& o);
