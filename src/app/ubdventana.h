#pragma once
// What the window asks of the central database, one function per role: download a farm's model,
// create and delete a merged farm, read a farm's SMEC/SCADA factor and write a model back. The window
// holds one set for its whole life, built from the gateway connection.
#include <functional>
#include <memory>
#include <string>

#include "num/xmatdefs.h"

class TParque_ModeloTeorico;

enum class TResultadoBorrado { NoExiste, Cancelado, Borrado };

struct TOperacionesBD {
  // The farm's model built from the database and saved as its .pmt file (`archivo` receives the name).
  std::function<std::unique_ptr<TParque_ModeloTeorico>(int nid, std::string& archivo)> BajarParque;
  // The merged farm of `nids` with the station of `nidMeteo`, saved as its .pmt file.
  std::function<std::unique_ptr<TParque_ModeloTeorico>(int nidMeteo, const TDAofNInt& nids)> CrearSuperparque;
  // Deletes merged farm n after `confirmar` answers true.
  std::function<TResultadoBorrado(int n, const std::function<bool()>& confirmar)> BorrarSuperparque;
  // factor_smec_scada of farm nid.
  std::function<double(int nid)> FactorSMEC;
  // Writes the model's parameters back.
  std::function<void(const TParque_ModeloTeorico&)> ActualizarMT;
};

// The gateway address the window connects to: host and port from AURVEND_PASARELA ("host:puerto"),
// else the default gateway host on port 80; the script path "/scripts/vesk.php".
struct TDireccionPasarela {
  std::string host = "localhost";
  int puerto = 80;
  std::string script = "/scripts/vesk.php";
};
TDireccionPasarela DireccionPasarela();

// The operations over the gateway at `d`. No request is sent until an operation runs.
TOperacionesBD OperacionesBD(const TDireccionPasarela& d);
