/*
 * Keeps the window's models in shared pointers, with a raw ParqueMT pointer that may point into
 * any of them. Each Poner method first moves the old holder into a local, so the previous object
 * is released only at the method's end, after the new one is in place and the raw pointers are
 * checked. OlvidarParqueMTSuelto drops the raw ParqueMT and turbine pointers when nothing still
 * held contains that farm.
 */
#include "app/umodelosretenidos.h"

#include "calibration/ucalibrador.h"
#include "calibration/uparques_modelocombinado.h"
#include "farm/uparques_modeloteorico.h"

void TModelosRetenidos::PonerParqueMT(std::shared_ptr<TParque_ModeloTeorico> parque) {
  // The turbine belonged to the old farm, so it is cleared before the farm changes.
  molino_ = nullptr;
  std::shared_ptr<TParque_ModeloTeorico> anterior = std::move(parque_);
  parque_ = std::move(parque);
  parqueMT_ = parque_.get();
} // the previous farm goes here, unless a held calibrator reads it

void TModelosRetenidos::PonerCalibrador(std::shared_ptr<TCalibradorParque> calibrador,
                                        std::shared_ptr<TParque_ModeloTeorico> base) {
  std::shared_ptr<TCalibradorParque> anterior = std::move(calibrador_);
  std::shared_ptr<TParque_ModeloTeorico> baseAnterior = std::move(baseCalibrador_);
  calibrador_ = std::move(calibrador);
  baseCalibrador_ = std::move(base);
  // The new calibrator may not contain the farm on screen; if so the raw pointer is cleared before
  // the old objects go.
  OlvidarParqueMTSuelto();
  anterior.reset(); // the calibrator goes before the farm it reads
}

void TModelosRetenidos::PonerModeloMC(std::shared_ptr<TParque_ModeloCombinado> mc) {
  std::shared_ptr<TParque_ModeloCombinado> anterior = std::move(mc_);
  mc_ = std::move(mc);
  OlvidarParqueMTSuelto();
}

void TModelosRetenidos::PonerModeloCalibrado(std::shared_ptr<TParque_ModeloCombinado> mc) {
  // Both holders share the one object: mc is copied for PonerModeloMC, then moved for
  // PonerCalibrador, whose base takes its default.
  PonerModeloMC(mc);
  PonerCalibrador(std::move(mc));
}

void TModelosRetenidos::ParqueMTDelCalibrador() {
  molino_ = nullptr;
  // Needs a held calibrator, as calibrador_ is dereferenced unchecked; the calibrator's own farm
  // replaces the separately held one, which is released.
  parqueMT_ = calibrador_->ModeloTeorico;
  parque_.reset();
}

void TModelosRetenidos::SoltarTodo() {
  molino_ = nullptr;
  parqueMT_ = nullptr;
  mc_.reset();
  calibrador_.reset();
  baseCalibrador_.reset();
  parque_.reset();
}

// A farm counts as held when it is the loose farm, the calibrator's base, or the model inside the
// held calibrator or combined model.
bool TModelosRetenidos::Retiene(const TParque_ModeloTeorico* p) const {
  return p == parque_.get() || p == baseCalibrador_.get() ||
         (calibrador_ && p == calibrador_->ModeloTeorico) || (mc_ && p == mc_->ModeloTeorico);
}

void TModelosRetenidos::OlvidarParqueMTSuelto() {
  // A null pointer, or one still held, is left as it is.
  if (parqueMT_ == nullptr || Retiene(parqueMT_)) return;
  parqueMT_ = nullptr;
  molino_ = nullptr;
}
