// The object-type files: the models of every id with their names, texture dictionaries and
// kind-specific data, the path entries of map models and the 2D effects of models.
//
// Every word of a line is read in full into a buffer as long as the line buffer, so a word can
// never run past its buffer, and the words after an over-long one keep their places; a word is
// cut to its field (23 characters for names) only where it is stored.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/ClipStore.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/TextFields.h"
#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CompositeInstance.h"
#include "loading/DataFileLoader.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/PedStats.h"
#include "peds/PedType.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Texture.h"
#include "vehicles/HandlingTable.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/VehicleKind.h"
#include "world/CollisionTests.h"

namespace {

// One word of a line; its buffer holds a whole line, so no word can be longer.
constexpr int32_t kWordSize = CDataFileLoader::kLineBufferSize;
// The object-type files' name in the traces of refused values.
constexpr const char* kTable = "an object-type file";
constexpr int32_t kEffectTextureNameSize = 32;  // 31 characters and the terminator
// LoadPedObject puts the shared ped collision on this id again after each ped line it accepts.
constexpr int32_t kPedModelWithBuiltInCol = 199;
constexpr float kPi = 3.14159265358979323846f;

// The reader is in exactly one of these states at a time. SECTION_COMPOSITE is the one nested
// state: its "end" leads back to SECTION_OBJS, while the "end" of the others leads outside.
enum eSection
{
    SECTION_OUTSIDE,
    SECTION_OBJS,
    SECTION_TOBJ,
    SECTION_HIER,
    SECTION_CARS,
    SECTION_PEDS,
    SECTION_PATH,
    SECTION_2DFX,
    SECTION_COMPOSITE,  // a "sta" block inside "objs"
};

struct SectionName
{
    const char* name;
    eSection section;
};

// "sta" has no row here because it is recognised only inside "objs"; outside a section it is
// traced as unknown. ReadLine compares exactly four characters, so a new keyword must have that
// length.
constexpr SectionName kSections[] = {
    {"objs", SECTION_OBJS}, {"tobj", SECTION_TOBJ}, {"hier", SECTION_HIER}, {"cars", SECTION_CARS},
    {"peds", SECTION_PEDS}, {"path", SECTION_PATH}, {"2dfx", SECTION_2DFX},
};

// What a pass over the file reads.
enum class eReadMode
{
    Load,           // every section
    ReloadObjects,  // "objs" and "tobj" lines replace distances and flags; "2dfx" lines are read
    ReloadPaths,    // only the path groups
};

// PATH_NONE marks a group whose node lines are counted but not stored.
enum ePathKind
{
    PATH_NONE,
    PATH_PED,
    PATH_CAR,
};

// Model flags by the bit of the object flags in the file.
struct FlagMapping
{
    uint32_t fileBits;
    uint16_t modelFlag;
};

// A row applies when any bit of its mask is set, and rows can overlap: file flag 0x04 gives
// kDrawLast alone, while 0x08 gives both kDrawLast and kAdditive.
constexpr FlagMapping kFlagMappings[] = {
    {0x01, CAtomicModelInfo::kOneSided},     {0x02, CAtomicModelInfo::kNoFade},   {0x0C, CAtomicModelInfo::kDrawLast},
    {0x08, CAtomicModelInfo::kAdditive},     {0x10, CAtomicModelInfo::kHideable}, {0x20, CAtomicModelInfo::kNoLighting},
    {0x40, CAtomicModelInfo::kNoDepthWrite},
};

uint16_t MapObjectFlags(int32_t fileFlags)
{
    uint16_t flags = 0;
    for (const FlagMapping& mapping : kFlagMappings) {
        if (static_cast<uint32_t>(fileFlags) & mapping.fileBits)
            flags |= mapping.modelFlag;
    }
    return flags;
}

// Every model flag that an object line sets or clears.
constexpr uint16_t MappedObjectFlags()
{
    // ReloadObjectType uses this as the mask of bits to clear, so a row added to kFlagMappings is
    // reloaded without further changes.
    uint16_t flags = 0;
    for (const FlagMapping& mapping : kFlagMappings)
        flags |= mapping.modelFlag;
    return flags;
}

// The vehicle class words, by class number.
constexpr const char* kVehicleClasses[] = {"poorfamily", "richfamily", "executive", "worker", "special", "big", "taxi"};
// LoadVehicleObject indexes the words with class numbers up to kNumClasses, so both must have the
// same length, and the order of the words decides the number.
static_assert(std::size(kVehicleClasses) == CTraffic::kNumClasses);

// Copies a word into a field of `size` bytes, cut to size - 1 characters.
void CopyWord(char* field, size_t size, const char* word)
{
    const size_t length = std::strlen(word);
    // The size must be at least 1, since size - 1 is unsigned and would wrap at 0. With a 24-byte
    // field, a word of 30 characters keeps 23 and a word of 5 keeps all 5.
    const size_t kept = length < size - 1 ? length : size - 1;
    std::memcpy(field, word, kept);
    field[kept] = '\0';
}

bool StartsWith(const char* line, const char* word)
{
    // A prefix test: whatever follows the word on the line is ignored.
    return std::strncmp(line, word, std::strlen(word)) == 0;
}

// Ids from the file index the model table: one outside it declares nothing.
bool IsModelId(int32_t id)
{
    if (id >= 0 && id < CModelInfoStore::kNumModels)
        return true;
    TraceMessage("Model id %d outside the model table; line skipped", id);
    return false;
}

// A coordinate of a path node, truncated toward zero into the 16 bits the path tables keep.
int16_t PathCoordinate(float value)
{
    // The negated comparison also catches a NaN, which fails every comparison and would otherwise
    // reach the integer cast below, where its result is undefined.
    if (!(value > -32768.0f))
        return -32768;
    if (value > 32767.0f)
        return 32767;
    // In range by now, so the cast only drops the fraction: 12.9 becomes 12 and -12.9 becomes -12.
    return static_cast<int16_t>(static_cast<int32_t>(value));
}

// One "objs" or "tobj" line, as far as its fields go.
struct ObjectLine
{
    // The defaults stand for fields the line does not have: id -1 is refused by IsModelId, and
    // distances past the atomic count stay 0.
    int32_t id = -1;
    char name[kWordSize] = {};
    char dictionary[kWordSize] = {};
    int32_t numAtomics = 0;
    float distances[CAtomicModelInfo::kMaxAtomics] = {};
    int32_t flags = 0;
    int32_t hourOn = 0;
    int32_t hourOff = 0;
};

// False for a line with fewer than its four leading fields or an atomic count outside 1..3. The
// draw distances are finite; the values after the count that the line has are taken, the rest
// stay as they were.
bool ParseObjectLine(const char* line, bool timed, ObjectLine& out)
{
    // The reads below must follow the order of the words on the line, as each call takes the next
    // one.
    CTextFields fields(line, kTable);
    fields.Int(out.id, "model id");
    fields.Word(out.name, sizeof(out.name));
    fields.Word(out.dictionary, sizeof(out.dictionary));
    fields.Int(out.numAtomics, "atomic count");
    if (fields.Count() < 4)
        return false;
    // The count comes from the file and bounds the loop over distances, so it is checked before
    // anything is stored in that array.
    if (out.numAtomics < 1 || out.numAtomics > CAtomicModelInfo::kMaxAtomics) {
        TraceMessage("Atomic count %d of model %s outside 1..3; line skipped", out.numAtomics, out.name);
        return false;
    }
    // The count decides where the flags stand: with one atomic they are the sixth field of the
    // line, with three the eighth.
    for (int32_t i = 0; i < out.numAtomics; ++i)
        fields.Float(out.distances[i], "draw distance");
    fields.Int(out.flags, "flags");
    fields.Int(out.hourOn, "hour on");
    fields.Int(out.hourOff, "hour off");
    // An "objs" line has no hours, so any further numbers on it are dropped here.
    if (!timed)
        out.hourOn = out.hourOff = 0;
    return true;
}

// The first atomic that looks different from the one before it: a draw distance that does not
// grow marks the start of a damaged variant. Timed models count only a shrinking distance.
int32_t FirstDistinctAtomic(const ObjectLine& object, bool timed)
{
    const float* d = object.distances;
    // Equal distances are where the two kinds differ: 100, 100 gives index 1 for a plain model but
    // does not count for a timed one.
    auto notBeyond = [timed](float later, float earlier) { return timed ? later < earlier : later <= earlier; };
    if (object.numAtomics >= 2 && notBeyond(d[1], d[0]))
        return 1;
    // Reached only when the second atomic did grow: distances 50, 100, 80 pass the first test and
    // give 2 here, while 100, 50, 80 have already returned 1.
    if (object.numAtomics == 3 && notBeyond(d[2], d[1]))
        return 2;
    // 0 means that no atomic starts a damaged variant.
    return 0;
}

// Serves both plain and timed models. The line must have passed ParseObjectLine, which keeps the
// atomic count within 1..3 and so within the byte it is stored in.
void FillAtomicModel(CAtomicModelInfo& model, const ObjectLine& object, bool timed)
{
    model.SetName(object.name);
    model.numAtomics = static_cast<uint8_t>(object.numAtomics);
    model.SetDrawDistances(object.distances[0], object.distances[1], object.distances[2]);
    // The index, 0 to 2, shares the flags word and takes its two lowest bits. This is a plain
    // assignment, so flags set on the model earlier are lost; ReloadObjectType merges instead.
    model.flags = static_cast<uint16_t>(MapObjectFlags(object.flags) | FirstDistinctAtomic(object, timed));
    model.SetTexDictionary(object.dictionary);
}

// Reads the 2D effect texture named between the next two double quotes from `at`; the text
// after the closing quote is returned (null when the quotes are not both there).
const char* ReadQuotedTexture(const char* at, kit::Texture*& texture)
{
    // A null `at` passes straight through, so two calls can be chained and only the last result
    // needs a check.
    const char* open = at ? std::strchr(at, '"') : nullptr;
    const char* close = open ? std::strchr(open + 1, '"') : nullptr;
    if (!close)
        return nullptr;
    char name[kEffectTextureNameSize] = {};
    // The length leaves out both quotes. The copy below never fills the last byte of the zeroed
    // buffer, so the name stays terminated.
    const size_t length = static_cast<size_t>(close - open - 1);
    std::memcpy(name, open + 1, length < sizeof(name) - 1 ? length : sizeof(name) - 1);  // cut to 31
    texture = kit::TextureRead(name, nullptr);
    return close + 1;
}

void ReadLightEffect(const char* line, C2dEffect::Light& light)
{
    // The corona name comes first on the line, the shadow name second. The scan starts at the
    // beginning of the line again, and the quotes make the leading numbers irrelevant.
    const char* rest = ReadQuotedTexture(line, light.corona);
    rest = ReadQuotedTexture(rest, light.shadow);
    if (!rest) {
        // With only one quoted name the corona is already set, while the shadow and all the
        // numbers keep the values the effect was reset to.
        TraceMessage("2dfx light without both texture names: %s", line);
        return;
    }
    // The distances and sizes finite, the byte fields 0..255.
    CTextFields fields(rest, kTable);
    fields.Float(light.coronaFarDistance, "corona far distance");
    fields.Float(light.range, "light range");
    fields.Float(light.coronaSize, "corona size");
    fields.Float(light.shadowSize, "shadow size");
    fields.Int(light.shadowIntensity, "shadow intensity");
    fields.Int(light.flashMode, "flash mode");
    fields.Int(light.reflection, "reflection");
    fields.Int(light.lensFlare, "lens flare");
    fields.Int(light.flags, "light flags");
    // Flag 4 rules out flag 2.
    if (light.flags & 4)
        light.flags = static_cast<uint8_t>(light.flags & ~2);
}

// ---- the sections ---------------------------------------------------------------------------------

class CObjectTypeReader
{
public:
    // One reader serves one pass over one file; its section and path state carry over from line to
    // line, so lines must be fed in file order.
    explicit CObjectTypeReader(eReadMode mode) : mMode(mode) {}

    void ReadLine(const char* line);

private:
    void ReadSectionLine(const char* line);
    void ReadPathLine(const char* line);

    eReadMode mMode;
    eSection mSection = SECTION_OUTSIDE;
    // Set by a "sta" line and used by the lines of its block; -1 when the header was refused or
    // the pass does not load.
    int32_t mCompositeId = -1;
    int32_t mPathNode = -1;  // node index of the next path line; -1 before a header
    int32_t mPathModel = -1;
    ePathKind mPathKind = PATH_NONE;
};

void CObjectTypeReader::ReadLine(const char* line)
{
    // Skipped before any state is looked at, so blank and "#" lines may stand anywhere, even
    // between the nodes of a path group, without being counted.
    if (line[0] == '\0' || line[0] == '#')
        return;
    if (mSection == SECTION_OUTSIDE) {
        for (const SectionName& section : kSections) {
            if (std::strncmp(line, section.name, 4) == 0) {
                mSection = section.section;
                // A group cut short in an earlier "path" section must not make the first header of
                // this one read as a node.
                mPathNode = -1;
                if (mSection == SECTION_PATH && mMode == eReadMode::ReloadPaths)
                    CPathGraph::AllocateModelPathTables(CDataFileLoader::kNumPathModels);
                return;
            }
        }
        // Prints the line up to its first space. The reader stays outside, so each following line
        // is traced too until a known keyword comes.
        TraceMessage("Unknown object type section: %.*s", static_cast<int>(std::strcspn(line, " ")), line);
        return;
    }
    // Tested before the section's own parser, so in every section a line that begins with "end"
    // closes it and can't be data.
    if (StartsWith(line, "end")) {
        mSection = mSection == SECTION_COMPOSITE ? SECTION_OBJS : SECTION_OUTSIDE;
        return;
    }
    ReadSectionLine(line);
}

void CObjectTypeReader::ReadSectionLine(const char* line)
{
    const bool load = mMode == eReadMode::Load;
    const bool reloadObjects = mMode == eReadMode::ReloadObjects;
    switch (mSection) {
    case SECTION_OBJS:
        if (StartsWith(line, "sta")) {
            // The block is entered even when the header is refused or the pass skips composites;
            // otherwise its part lines would be read as object lines.
            mCompositeId = load ? CDataFileLoader::LoadCompositeHeader(line) : -1;
            mSection = SECTION_COMPOSITE;
        } else if (load) {
            CDataFileLoader::LoadAtomicObject(line);
        } else if (reloadObjects) {
            CDataFileLoader::ReloadObjectType(line);
        }
        break;
    case SECTION_COMPOSITE:
        // The reload passes must not read parts again, as each one read takes another entry of the
        // instance store.
        if (load)
            CDataFileLoader::LoadCompositeInstance(mCompositeId, line);
        break;
    case SECTION_TOBJ:
        if (load)
            CDataFileLoader::LoadTimedObject(line);
        else if (reloadObjects)
            CDataFileLoader::ReloadObjectType(line);
        break;
    case SECTION_HIER:
        if (load)
            CDataFileLoader::LoadHierarchyObject(line);
        break;
    case SECTION_CARS:
        if (load)
            CDataFileLoader::LoadVehicleObject(line);
        break;
    case SECTION_PEDS:
        if (load)
            CDataFileLoader::LoadPedObject(line);
        break;
    case SECTION_PATH:
        // Path nodes are read on a full load and on a path reload, but not when objects are
        // reloaded.
        if (!reloadObjects)
            ReadPathLine(line);
        break;
    case SECTION_2DFX:
        // An object reload can add effects again because ReloadObjectTypes has cleared the old
        // ones first.
        if (load || reloadObjects)
            CDataFileLoader::Load2dEffect(line);
        break;
    case SECTION_OUTSIDE:
        break;
    }
}

// A header, then the twelve node lines of its group.
void CObjectTypeReader::ReadPathLine(const char* line)
{
    if (mPathNode < 0) {
        char kind[kWordSize] = {};
        mPathModel = CDataFileLoader::ReadPathHeader(line, kind);
        // The comparison is exact, so a kind word other than "ped" or "car", or a missing one,
        // leaves the group without a kind.
        mPathKind = std::strcmp(kind, "ped") == 0 ? PATH_PED : std::strcmp(kind, "car") == 0 ? PATH_CAR : PATH_NONE;
        if (mPathModel < 0 || mPathModel >= CDataFileLoader::kNumPathModels) {
            TraceMessage("Path group of model %d outside the path tables; its nodes are skipped", mPathModel);
            mPathKind = PATH_NONE;
        }
        // Counting starts even for a refused group. Its node lines are then used up one by one
        // instead of being taken for headers.
        mPathNode = 0;
        return;
    }
    if (mPathKind == PATH_PED)
        CDataFileLoader::LoadPedPathNode(line, mPathModel, mPathNode);
    else if (mPathKind == PATH_CAR)
        CDataFileLoader::LoadCarPathNode(line, mPathModel, mPathNode);
    // After the last node the index returns to -1, which makes the next line a header. With twelve
    // nodes the index runs 0 to 11. Refused groups advance the same way.
    if (++mPathNode >= CDataFileLoader::kPathGroupNodes)
        mPathNode = -1;
}

void ReadObjectTypeFile(os::File* file, eReadMode mode)
{
    // A new reader for each file, so a section left open at the end of one file does not reach
    // into the next.
    CObjectTypeReader reader(mode);
    while (const char* line = CDataFileLoader::ReadLine(file))
        reader.ReadLine(line);
}

}  // namespace

// ---- files ----------------------------------------------------------------------------------------

void CDataFileLoader::LoadObjectTypes(const char* path)
{
    TraceMessage("Loading object types from %s...", path);
    os::File* file = CFileAccess::OpenFile(path, "rb");
    if (file) {
        ReadObjectTypeFile(file, eReadMode::Load);
        CFileAccess::CloseFile(file);
    }
    // Runs over the whole model table, not just this file's ids, and also when the file could not
    // be opened. The kind is checked because only atomic and timed models may be cast to
    // CAtomicModelInfo.
    for (int32_t id = 0; id < CModelInfoStore::kNumModels; id++) {
        CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        if (model && (model->kind == MODEL_KIND_ATOMIC || model->kind == MODEL_KIND_TIMED))
            static_cast<CAtomicModelInfo*>(model)->SetupBigBuilding();
    }
}

void CDataFileLoader::ReloadObjectTypes(const char* path)
{
    // The pass adds an effect for each "2dfx" line, so without clearing first every reload would
    // double the effects.
    CModelInfoStore::ClearAll2dEffects();
    TraceMessage("Reloading object types from %s...", path);
    // The name is opened relative to this directory. The root is restored straight after the open
    // and before the null check, so a failed open does not leave the maps directory current.
    CFileAccess::ChangeDir("\\DATA\\MAPS\\");
    os::File* file = CFileAccess::OpenFile(path, "r");
    CFileAccess::ChangeDir("\\");
    if (!file)
        return;
    ReadObjectTypeFile(file, eReadMode::ReloadObjects);
    CFileAccess::CloseFile(file);
}

void CDataFileLoader::ReloadPaths(const char* path)
{
    TraceMessage("Reloading paths from %s...", path);
    os::File* file = CFileAccess::OpenFile(path, "r");
    if (!file)
        return;
    // Fresh path tables are allocated when the reader meets the "path" keyword, before any node is
    // stored; a file without that section leaves the tables alone.
    ReadObjectTypeFile(file, eReadMode::ReloadPaths);
    CFileAccess::CloseFile(file);
}

// ---- model lines ----------------------------------------------------------------------------------

void CDataFileLoader::LoadAtomicObject(const char* line)
{
    ObjectLine object;
    // The line is parsed before the id is tested, because the id is only filled in by the parse.
    // Nothing enters the model table until both have passed.
    if (!ParseObjectLine(line, false, object) || !IsModelId(object.id))
        return;
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(object.id);
    if (!model)
        return;
    FillAtomicModel(*model, object, false);
    // The name is matched as the model holds it, so this must come after FillAtomicModel has set
    // it.
    CWellKnownModels::MatchName(model->GetName(), object.id);
}

void CDataFileLoader::LoadTimedObject(const char* line)
{
    ObjectLine object;
    if (!ParseObjectLine(line, true, object) || !IsModelId(object.id))
        return;
    CTimedModelInfo* model = CModelInfoStore::AddTimedModel(object.id);
    if (!model)
        return;
    FillAtomicModel(*model, object, true);
    // Both hours are 0 when the line ends before them, as ObjectLine starts them at 0.
    model->hourOn = object.hourOn;
    model->hourOff = object.hourOff;
    // A twin whose line came earlier was read before this model was declared, so its link to this
    // id is written from here.
    if (CTimedModelInfo* twin = model->FindOtherTimeModel())
        twin->otherTimeModel = object.id;
    CWellKnownModels::MatchName(model->GetName(), object.id);
}

void CDataFileLoader::ReloadObjectType(const char* line)
{
    ObjectLine object;
    if (!ParseObjectLine(line, false, object))
        return;
    CModelInfo* info = CModelInfoStore::GetModelInfo(object.id);
    CAtomicModelInfo* model = info && info->kind == MODEL_KIND_ATOMIC ? static_cast<CAtomicModelInfo*>(info) : nullptr;
    char name[CModelInfo::kNameSize];
    // The model's own name was cut when it was stored. Cutting the line's name in the same way
    // lets an over-long name still compare equal.
    CopyWord(name, sizeof(name), object.name);
    // Id, name and atomic count must all agree, so a file that no longer matches the loaded models
    // changes nothing in them.
    if (!model || std::strcmp(model->GetName(), name) != 0 || model->numAtomics != object.numAtomics) {
        TraceMessage("Can't reload %s", name);
        return;
    }
    // All three distances are replaced; those past the atomic count are 0 from ObjectLine.
    model->SetDrawDistances(object.distances[0], object.distances[1], object.distances[2]);
    // The line's own bits are set or cleared; the rest (the first-distinct index, the big-building
    // flag of the level-of-detail set-up, the damaged look) stay.
    model->flags = static_cast<uint16_t>(MapObjectFlags(object.flags) | (model->flags & ~MappedObjectFlags()));
}

int32_t CDataFileLoader::LoadCompositeHeader(const char* line)
{
    char word[kWordSize] = {};
    char name[kWordSize] = {};
    int32_t id = -1;
    float distance = 0.0f;
    CTextFields fields(line, kTable);
    fields.Word(word, sizeof(word));
    fields.Word(name, sizeof(name));
    fields.Int(id, "model id");
    fields.Float(distance, "draw distance");
    // The leading "sta" counts as a field, so the word, name and id are required, while a missing
    // draw distance stays 0.
    if (fields.Count() < 3 || !IsModelId(id))
        return -1;
    CCompositeModelInfo* model = CModelInfoStore::AddCompositeModel(id);
    if (!model)
        return -1;
    model->SetName(name);
    model->drawDistance = distance;
    // An empty range at the end of the instance store. Each part read afterwards takes the next
    // entry and moves endInstance by one, so the parts lie side by side as long as blocks don't
    // interleave; the reader does not nest them.
    model->firstInstance = model->endInstance = CModelInfoStore::GetInstanceStore().count;
    model->SetTexDictionary("generic");
    return id;
}

void CDataFileLoader::LoadCompositeInstance(int32_t compositeId, const char* line)
{
    CModelInfo* info = CModelInfoStore::GetModelInfo(compositeId);
    // A refused header hands over -1, and the kind check guards the cast below.
    if (!info || info->kind != MODEL_KIND_COMPOSITE) {
        TraceMessage("Composite part without its composite model: %s", line);
        return;
    }
    auto* composite = static_cast<CCompositeModelInfo*>(info);

    int32_t modelId = -1;
    char name[kWordSize] = {};
    float px = 0, py = 0, pz = 0, sx = 1, sy = 1, sz = 1, ax = 0, ay = 0, az = 0, w = 1;
    CTextFields fields(line, kTable);
    fields.Int(modelId, "model id");
    fields.Word(name, sizeof(name));
    for (auto [value, field] : {std::pair{&px, "x"}, {&py, "y"}, {&pz, "z"}, {&sx, "scale x"}, {&sy, "scale y"},
                                {&sz, "scale z"}, {&ax, "axis x"}, {&ay, "axis y"}, {&az, "axis z"}, {&w, "w"}})
        fields.Float(*value, field);
    // The angle of the quaternion, 2 acos(w); a w outside -1..1 is taken as the nearest end.
    const float sine = 1.0f - w * w > 0.0f ? std::sqrt(1.0f - w * w) : 0.0f;
    // Uses acos(w) = pi/2 - atan2(w, sqrt(1 - w*w)). For w = 0.7071 the sine is 0.7071 and atan2
    // gives pi/4, so the angle is pi/2; w = 0 gives pi and w = 1 gives 0. For w = 1.2 the sine is
    // held at 0 and the angle is again 0.
    const float angle = (0.5f * kPi - std::atan2(w, sine)) * 2.0f;

    CCompositeInstance* instance = CModelInfoStore::GetInstanceStore().Take();
    if (!instance)
        return;
    // Moved only after an entry was really taken, so a full store leaves the range ending at the
    // last part that exists.
    composite->endInstance++;

    kit::Matrix* matrix = kit::MatrixCreate();
    if (matrix) {
        // The rotation takes degrees, hence the conversion, and the angle is negated. Replace
        // starts the new matrix afresh; the translation is combined after it, so the position is
        // not turned by the rotation. Swapping the two calls would lose the position.
        kit::MatrixRotate(*matrix, kit::V3d{ax, ay, az}, -(angle * 180.0f / kPi), kit::Combine::Replace);
        kit::MatrixTranslate(*matrix, kit::V3d{px, py, pz}, kit::Combine::Postcombine);
    }
    instance->matrix.AttachRwMatrix(matrix, true);
    instance->modelIndex = modelId;
}

void CDataFileLoader::LoadHierarchyObject(const char* line)
{
    int32_t id = -1;
    char name[kWordSize] = {};
    char dictionary[kWordSize] = {};
    CTextFields fields(line, kTable);
    fields.Int(id, "model id");
    fields.Word(name, sizeof(name));
    fields.Word(dictionary, sizeof(dictionary));
    // All three fields are required here, unlike on a vehicle line.
    if (fields.Count() < 3 || !IsModelId(id))
        return;
    CHierarchyModelInfo* model = CModelInfoStore::AddHierarchyModel(id);
    if (!model)
        return;
    model->SetName(name);
    model->SetTexDictionary(dictionary);
    // The line has no collision data, so hierarchy models all get the one shared bounds model.
    model->SetColModel(&CCollisionTests::hierarchyBoundsModel, false);
}

void CDataFileLoader::LoadVehicleObject(const char* line)
{
    int32_t id = -1, frequency = 0, level = 0, wheelId = -1;
    uint32_t rules = 0;
    float wheelScale = 1.0f;
    char name[kWordSize] = {}, dictionary[kWordSize] = {}, type[kWordSize] = {}, handling[kWordSize] = {};
    char gameName[kWordSize] = {}, vehicleClass[kWordSize] = {};
    CTextFields fields(line, kTable);
    fields.Int(id, "model id");
    for (char* word : {name, dictionary, type, handling, gameName, vehicleClass})
        fields.Word(word, kWordSize);
    // The frequency is the number of entries the model takes in its class's list.
    fields.Int(frequency, 0, CTraffic::kClassCapacity, "frequency");
    fields.Int(level, "level");
    fields.Hex(rules, "component rules");
    fields.Int(wheelId, "wheel model id");
    fields.Float(wheelScale, "wheel scale");
    // Only the id is required. Missing fields keep their defaults: frequency 0, wheel id -1, wheel
    // scale 1.
    if (fields.Count() < 1 || !IsModelId(id))
        return;
    CVehicleModelInfo* model = CModelInfoStore::AddVehicleModel(id);
    if (!model)
        return;
    model->SetName(name);
    model->SetTexDictionary(dictionary);
    // Defaults for the cases that set nothing below: boats, trains and helicopters keep this
    // scale, and an unknown class word leaves the model without a class.
    model->wheelScale = 1.0f;
    model->vehicleClass = CVehicleModelInfo::kNoVehicleClass;

    // Words of a game name are joined by "_" in the file; a leading "_" is part of the name.
    for (char* c = gameName + 1; *c; c++) {
        // The scan starts at the second character, so "_AB_CD" becomes "_AB CD". An empty name
        // stops at once, since the zeroed buffer has a terminator there as well.
        if (*c == '_')
            *c = ' ';
    }
    CopyWord(model->gameName, sizeof(model->gameName), gameName);
    model->level = level;
    model->componentRules = rules;

    // The type word decides what the two wheel fields mean. A word that matches none of the six
    // leaves the vehicle kind as AddVehicleModel set it.
    if (std::strcmp(type, "car") == 0) {
        model->vehicleKind = VEHICLE_KIND_CAR;
        model->wheelModelId = wheelId;
        model->wheelScale = wheelScale;
    } else if (std::strcmp(type, "boat") == 0) {
        model->vehicleKind = VEHICLE_KIND_BOAT;
    } else if (std::strcmp(type, "train") == 0) {
        model->vehicleKind = VEHICLE_KIND_TRAIN;
    } else if (std::strcmp(type, "heli") == 0) {
        model->vehicleKind = VEHICLE_KIND_HELICOPTER;
    } else if (std::strcmp(type, "plane") == 0) {
        model->vehicleKind = VEHICLE_KIND_PLANE;
        model->wheelModelId = wheelId;
        // A plane takes its wheel model from the line but not the wheel scale, which stays 1
        // whatever the file says.
        model->wheelScale = 1.0f;
    } else if (std::strcmp(type, "bike") == 0) {
        model->vehicleKind = VEHICLE_KIND_BIKE;
        model->wheelScale = wheelScale;
        // On a bike line the wheel id field holds another quantity, so it is stored as a float and
        // wheelModelId is not touched.
        model->bikeValue = static_cast<float>(wheelId);
    }

    model->handlingId = CHandlingTable::FindHandlingIndex(handling);

    for (int32_t c = 0; c < CTraffic::kNumClasses; c++) {
        if (std::strcmp(vehicleClass, kVehicleClasses[c]) != 0)
            continue;
        // The class is set even at frequency 0, when the model gets no entry in the list.
        // Frequency 3 adds the same id three times.
        model->vehicleClass = c;
        for (int32_t i = 0; i < frequency; i++)
            CTraffic::AddModelToClass(id, c);
        break;
    }
}

void CDataFileLoader::LoadPedObject(const char* line)
{
    int32_t id = -1;
    uint32_t carClassMask = 0;
    char name[kWordSize] = {}, dictionary[kWordSize] = {}, pedType[kWordSize] = {}, stats[kWordSize] = {};
    char clipGroup[kWordSize] = {};
    CTextFields fields(line, kTable);
    fields.Int(id, "model id");
    for (char* word : {name, dictionary, pedType, stats, clipGroup})
        fields.Word(word, kWordSize);
    fields.Hex(carClassMask, "car class mask");
    // The id, the five words and the mask make seven, so a ped line must be complete.
    if (fields.Count() < 7 || !IsModelId(id))
        return;
    CPedModelInfo* model = CModelInfoStore::AddPedModel(id);
    if (!model)
        return;
    model->SetName(name);
    model->SetTexDictionary(dictionary);
    model->SetColModel(&CCollisionTests::pedModel, false);
    model->pedType = CPedType::FindPedType(pedType);
    model->statistics = CPedStats::FindByName(stats);
    // Stays in place when no clip group has the name on the line.
    model->clipGroup = CPedModelInfo::kNoClipGroup;
    for (int32_t group = 0; group < CClipStore::kNumClipGroups; group++) {
        if (std::strcmp(clipGroup, CClipStore::GetGroupName(group)) == 0) {
            model->clipGroup = group;
            break;
        }
    }
    model->carClassMask = static_cast<int32_t>(carClassMask);

    // Done after each accepted ped line and not just for this id, so it takes effect wherever that
    // model was declared. The collision model it has is deleted before the shared one is set.
    if (CModelInfo* special = CModelInfoStore::GetModelInfo(kPedModelWithBuiltInCol)) {
        special->DeleteCollisionModel();
        special->SetColModel(&CCollisionTests::pedModel, false);
    }
}

// ---- path groups ----------------------------------------------------------------------------------

int32_t CDataFileLoader::ReadPathHeader(const char* line, char* kindWord)
{
    int32_t id = -1;
    // The caller's buffer must hold kWordSize bytes. It is emptied first, so a line without a kind
    // word compares equal to neither "ped" nor "car".
    kindWord[0] = '\0';
    CTextFields fields(line, kTable);
    fields.Word(kindWord, kWordSize);
    fields.Int(id, "path group model id");
    // Both fields are needed; -1 lies outside the path tables, so ReadPathLine skips the group's
    // nodes.
    return fields.Count() < 2 ? -1 : id;
}

void CDataFileLoader::LoadPedPathNode(const char* line, int32_t modelId, int32_t index)
{
    uint8_t type = 0;
    int8_t next = 0;
    int32_t crossing = 0;
    float x = 0, y = 0, z = 0, unused = 0;
    CTextFields fields(line, kTable);
    fields.Int(type, "node type");
    fields.Int(next, "next node");
    fields.Int(crossing, "crossing");
    // The fourth value is read only to use up its field.
    for (auto [value, field] : {std::pair{&x, "x"}, {&y, "y"}, {&z, "z"}, {&unused, "unused"}})
        fields.Float(*value, field);
    // Checked before the id is narrowed to 16 bits, where a large one could wrap onto another
    // model.
    if (modelId < 0 || modelId >= kNumPathModels)
        return;
    CPathGraph::StorePedPathEntry(static_cast<int16_t>(modelId), static_cast<int16_t>(index), type, next,
                                  PathCoordinate(x), PathCoordinate(y), PathCoordinate(z), crossing != 0);
}

void CDataFileLoader::LoadCarPathNode(const char* line, int32_t modelId, int32_t index)
{
    uint8_t type = 0;
    int8_t next = 0, leftLanes = 0, rightLanes = 0;
    int32_t unusedInt = 0;
    float x = 0, y = 0, z = 0, unused = 0;
    CTextFields fields(line, kTable);
    fields.Int(type, "node type");
    fields.Int(next, "next node");
    // This value and the fourth float below are not stored, but they must be read: the lane counts
    // stand after them on the line.
    fields.Int(unusedInt, "unused");
    for (auto [value, field] : {std::pair{&x, "x"}, {&y, "y"}, {&z, "z"}, {&unused, "unused"}})
        fields.Float(*value, field);
    fields.Int(leftLanes, "left lanes");
    fields.Int(rightLanes, "right lanes");
    if (modelId < 0 || modelId >= kNumPathModels)
        return;
    // Fields missing from the line are stored as 0, and coordinates are limited to the 16-bit
    // range first.
    CPathGraph::StoreCarPathEntry(static_cast<int16_t>(modelId), static_cast<int16_t>(index), type, next,
                                  PathCoordinate(x), PathCoordinate(y), PathCoordinate(z), leftLanes, rightLanes);
}

// ---- 2D effects -----------------------------------------------------------------------------------

void CDataFileLoader::Load2dEffect(const char* line)
{
    int32_t id = -1;
    uint8_t r = 0, g = 0, b = 0, a = 0, type = 0;
    float x = 0, y = 0, z = 0;
    // This cursor stays on the line after the common fields, and the particle and attractor cases
    // go on reading from it. The light case scans the line anew, as its texture names are quoted.
    CTextFields fields(line, kTable);
    fields.Int(id, "model id");
    for (auto [value, field] : {std::pair{&x, "x"}, {&y, "y"}, {&z, "z"}})
        fields.Float(*value, field);
    for (auto [value, field] : {std::pair{&r, "red"}, {&g, "green"}, {&b, "blue"}, {&a, "alpha"}})
        fields.Int(*value, field);
    fields.Int(type, "effect type");
    if (!IsModelId(id))
        return;
    CModelInfo* model = CModelInfoStore::GetModelInfo(id);
    // Effects hang on a model, so in the file the model must be declared before its "2dfx" lines.
    if (!model) {
        TraceMessage("2dfx of model %d, which is not declared; line skipped", id);
        return;
    }
    // Taken only once the id and model are known to be good, so a refused line uses up no entry of
    // the store.
    C2dEffect* effect = CModelInfoStore::Get2dEffectStore().Take();
    if (!effect)
        return;
    model->Add2dEffect(effect);

    // The texture names of a light are read while "particle" is the current dictionary. The
    // previous one is put back at the end, so every case must leave the switch with a break; a
    // return would leave "particle" current.
    kit::TexDictionary* previous = kit::TexDictionaryGetCurrent();
    CTexDictionaryStore::MakeCurrent(CTexDictionaryStore::FindSlot("particle"));

    *effect = C2dEffect();
    // Written after the reset above, which would wipe these fields if it came later.
    effect->position = CVector(x, y, z);
    effect->colour = CRGBA(r, g, b, a);
    effect->type = type;
    switch (type) {
    case EFFECT_LIGHT:
        ReadLightEffect(line, effect->light);
        break;
    case EFFECT_PARTICLE: {
        // The rest of the line, after the fields every effect has.
        C2dEffect::Particle& particle = effect->particle;
        fields.Int(particle.particleType, "particle type");
        fields.Float(particle.direction.x, "direction x");
        fields.Float(particle.direction.y, "direction y");
        fields.Float(particle.direction.z, "direction z");
        fields.Float(particle.scale, "particle scale");
        break;
    }
    case EFFECT_ATTRACTOR: {
        C2dEffect::Attractor& attractor = effect->attractor;
        fields.Int(attractor.attractorType, "attractor type");
        fields.Float(attractor.direction.x, "direction x");
        fields.Float(attractor.direction.y, "direction y");
        fields.Float(attractor.direction.z, "direction z");
        fields.Int(attractor.probability, "probability");
        break;
    }
    // An unknown type keeps its position, colour and number, with the kind-specific data left as
    // reset.
    default:
        break;
    }

    kit::TexDictionarySetCurrent(previous);
}
