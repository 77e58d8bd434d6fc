#include "web/module/page_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "report/quantity_text.h"
#include "report/sheet_words.h"
#include "text/number_text.h"

namespace tbeam {

namespace {

// Members of one JSON object, written in order.
class JsonObject {
 public:
  JsonObject& number(std::string_view key, double value) {
    std::array<char, kNumberTextCapacity> text{};
    return raw(key, std::string(text.data(), writeNumber(text.data(), value)));
  }
  JsonObject& flag(std::string_view key, bool value) { return raw(key, value ? "true" : "false"); }
  JsonObject& text(std::string_view key, std::string_view value) {
    return raw(key, jsonString(value));
  }
  JsonObject& raw(std::string_view key, const std::string& json) {
    json_ += json_.empty() ? "{" : ",";
    json_ += jsonString(key) + ":" + json;
    return *this;
  }
  std::string json() const { return json_.empty() ? "{}" : json_ + "}"; }

 private:
  std::string json_;
};

std::string arrayOf(const std::vector<std::string>& items) {
  std::string json = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    json += (i > 0 ? "," : "") + items[i];
  }
  return json + "]";
}

// A label's words: its head, and what may go on a line of its own under it.
std::string labelJson(std::string_view name, std::string_view head, std::string_view tail) {
  return JsonObject().text("name", name).text("head", head).text("tail", tail).json();
}

// A strain by its size and sense, as the sheet's table writes it: "0.001710 shortening".
std::string steelJson(std::string_view name, double depth, double strain) {
  const std::string head = std::string(name) + " = " + strainText(std::fabs(strain));
  return JsonObject()
      .text("name", name)
      .number("depth", depth)
      .number("strain", strain)
      .text("head", head)
      .text("tail", strain == 0 ? "" : strainSenseWord(strain))
      .json();
}

std::string forceJson(const QuantityWriter& writer, std::string_view name, double depth,
                      double compression) {
  return JsonObject()
      .text("name", name)
      .number("depth", depth)
      .number("compression", compression)
      .text("head", std::string(name) + " =")
      .text("tail", writer.forceText(std::fabs(compression)))
      .json();
}

std::vector<std::string> steelOf(const AnalysisValues& v) {
  std::vector<std::string> steel{steelJson("εs", v.tension.depth, v.tension.epsS)};
  if (v.compression) {
    steel.push_back(steelJson("ε's", v.compression->depth, -v.compression->epsSPrime));
  }
  return steel;
}

std::vector<std::string> forcesOf(const QuantityWriter& writer, const AnalysisValues& v) {
  std::vector<std::string> forces;
  if (v.block.parts) {
    forces.push_back(
        forceJson(writer, "Cf", v.block.parts->flange.depth, v.block.parts->flange.force));
    forces.push_back(forceJson(writer, "Cw", v.block.parts->web.depth, v.block.parts->web.force));
  } else {
    forces.push_back(forceJson(writer, "Cc", v.block.yc, v.block.Cc));
  }
  if (v.compression) {
    const CompressionSteel& layer = *v.compression;
    forces.push_back(forceJson(writer, layer.compressed ? "Cs" : "T'", layer.depth, layer.Cs));
  }
  forces.push_back(forceJson(writer, "T", v.tension.depth, -v.tension.T));
  return forces;
}

// The deepest depth the diagrams show: the steel's, or 1 mm where no depth is positive.
double deepestDepth(const SectionRecord& s) {
  const double deepest = std::max({s.d, s.dPrime, 0.0});
  return deepest > 0 && std::isfinite(deepest) ? deepest : 1.0;
}

void addValues(JsonObject& figures, const Calculation& calculation, const AnalysisValues& v) {
  const QuantityWriter writer(calculation.units);
  figures.number("deepest", deepestDepth(calculation.section))
      .number("hf", calculation.section.hf)
      .number("c", v.c)
      .number("a", v.a)
      .raw("top", labelJson("εcu", "εcu = 0.003", strainSenseWord(-kConcreteCrushingStrain)))
      .raw("cLabel", labelJson("c", "c = " + writer.lengthText(v.c), ""))
      .number("stress", v.block.stress)
      .raw("stressLabel", labelJson("0.85 f'c", "0.85 f'c =", writer.stressText(v.block.stress)))
      .flag("reachesWeb", v.block.reachesWeb)
      .raw("steel", arrayOf(steelOf(v)))
      .raw("forces", arrayOf(forcesOf(writer, v)));
}

}  // namespace

std::string jsonString(std::string_view text) {
  std::string json = "\"";
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      json += '\\';
      json += ch;
    } else if (byte < 0x20) {
      // No printf: the module has no standard output to link it to.
      static constexpr char kDigits[] = "0123456789abcdef";
      json += "\\u00";
      json += kDigits[byte >> 4];
      json += kDigits[byte & 15];
    } else {
      json += ch;
    }
  }
  return json + "\"";
}

std::string figuresDescription(const Calculation& calculation, const CalculationSheet& sheet) {
  if (!sheet.solved) {
    return "No diagrams: the section was not solved (" + calculation.analysis.reason + ").";
  }
  std::string description;
  for (const SheetPart& part : sheet.parts) {
    if (!part.figures || !part.table) {
      continue;
    }
    for (const std::vector<std::string>& row : part.table->rows) {
      std::string cells;
      for (std::size_t i = 1; i < row.size() && i < part.table->header.size(); ++i) {
        if (!row[i].empty()) {
          cells += (cells.empty() ? "" : ", ") + part.table->header[i] + " " + row[i];
        }
      }
      description += (description.empty() ? "" : ". ") + row.front() + ": " + cells;
    }
  }
  return description + ".";
}

std::string figuresJson(const Calculation& calculation, const CalculationSheet& sheet) {
  JsonObject figures;
  const std::optional<AnalysisValues>& values = calculation.analysis.values;
  figures.flag("solved", values.has_value())
      .flag("compressionSteel", calculation.section.AsPrime > 0)
      .flag("tensionSteel", calculation.section.As > 0);
  if (values) {
    addValues(figures, calculation, *values);
  } else {
    figures.text("reason", calculation.analysis.reason);
  }
  return figures.text("description", figuresDescription(calculation, sheet)).json();
}

}  // namespace tbeam
