#pragma once

#include "mirelda_to_sontrak/records.h"
#include "util/xml_reader.h"

namespace dravel {

// Appends the plate's holes, then its slottings, to the face each belongs to.
void read_holes(const xml::Document& document, const xml::Element& plate, double thickness,
                FaceFeatures& front, FaceFeatures& back);
void read_slottings(const xml::Document& document, const xml::Element& plate, double thickness,
                    FaceFeatures& front, FaceFeatures& back);

}  // namespace dravel
