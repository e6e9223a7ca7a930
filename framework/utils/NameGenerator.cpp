/*
 * Builds a fixed table of 300 first and family name pairs from two lists of 100, and draws single
 * entries from it. The pairing is pure index arithmetic, so the table is the same in every run;
 * only the draw is random. The first call that needs the table builds it, and later calls share
 * that one copy.
 */
#include "framework/utils/NameGenerator.h"

#include "platform/engine/Time.h"

namespace Orvane {

namespace {

// The pairing below indexes this list and the next modulo 100, so both must keep exactly 100
// entries. A shorter list would still compile, but its tail would be null pointers, which must not
// be assigned to a std::string.
constexpr const char* kFirstNames[100] = {
    "Bria",   "Felix",  "Enrique", "Maren",  "Tobias", "Ines",   "Kofi",    "Lena",  "Mateo",   "Anouk",
    "Rafael", "Sanna",  "Idris",   "Clara",  "Jonas",  "Mira",   "Oskar",   "Talia", "Emil",    "Noor",
    "Hugo",   "Freya",  "Dario",   "Ayla",   "Lukas",  "Selma",  "Milan",   "Greta", "Nikolai", "Yara",
    "Bruno",  "Elif",   "Caspar",  "Liv",    "Andrei", "Zofia",  "Jasper",  "Amara", "Teodor",  "Ida",
    "Marco",  "Sienna", "Viktor",  "Hana",   "Leon",   "Alba",   "Nils",    "Maya",  "Samir",   "Vera",
    "Otto",   "Luna",   "Pavel",   "Esme",   "Ruben",  "Kaia",   "Anton",   "Nadia", "Elias",   "Iris",
    "Carlos", "Tove",   "Henrik",  "Leila",  "Arvid",  "Rosa",   "Matteo",  "Saga",  "Dominik", "Aisha",
    "Gustav", "Nina",   "Stefan",  "Elin",   "Adrian", "Sofia",  "Bastian", "Mila",  "Ivo",     "Astrid",
    "Rohan",  "Juno",   "Fabian",  "Linnea", "Omar",   "Paula",  "Sven",    "Thea",  "Jorge",   "Eira",
    "Konrad", "Lucia",  "Malik",   "Signe",  "Oliver", "Yasmin", "Theo",    "Alma",  "Dmitri",  "Frida",
};

constexpr const char* kFamilyNames[100] = {
    "Albright", "Berg",      "Castillo",  "Dahl",      "Eriksen",   "Ferreira", "Garnier",  "Halvorsen",
    "Ibarra",   "Jansen",    "Kowalski",  "Lindqvist", "Moreau",    "Novak",    "Okafor",   "Petrov",
    "Quintana", "Rasmussen", "Santos",    "Toivonen",  "Ulrich",    "Varga",    "Weber",    "Yilmaz",
    "Zeller",   "Andersson", "Brandt",    "Costa",     "Delacroix", "Engel",    "Fischer",  "Gallo",
    "Hoffmann", "Iversen",   "Jovanovic", "Keller",    "Larsen",    "Mendes",   "Nielsen",  "Ortega",
    "Pereira",  "Richter",   "Sandberg",  "Torres",    "Urban",     "Vasquez",  "Wagner",   "Young",
    "Zimmer",   "Aalto",     "Bianchi",   "Carlsson",  "Duarte",    "Eklund",   "Falk",     "Greco",
    "Hansen",   "Ivanova",   "Jensen",    "Koch",      "Lopes",     "Marino",   "Nyberg",   "Olsen",
    "Pavlov",   "Rossi",     "Schmidt",   "Tanaka",    "Uddin",     "Vogel",    "Winter",   "Xavier",
    "Yoshida",  "Zapata",    "Amato",     "Baumann",   "Conti",     "Dietrich", "Esposito", "Fontaine",
    "Gomes",    "Holm",      "Ishikawa",  "Jaeger",    "Krause",    "Lund",     "Marx",     "Nakamura",
    "Oliveira", "Popescu",   "Ribeiro",   "Strand",    "Tamm",      "Vidal",    "Wolff",    "Adeyemi",
    "Bauer",    "Caruso",    "Dimitrov",  "Ekstrom",
};

std::array<std::string, 600> MakeNames() {
    std::array<std::string, 600> names;
    for (size_t pair = 0; pair < 300; ++pair) {
        // Every first name comes three times, each time with a different family name.
        names[2 * pair] = kFirstNames[pair % 100];
        // 37 shares no factor with 100, so each block of 100 pairs uses every family index once.
        // The integer division pair / 100 gives the block number, and 13 times it shifts the block
        // so that a first name meets a new family name. Pairs 0, 100 and 200 share first name 0
        // and get family indices 11, 24 and 37.
        names[2 * pair + 1] = kFamilyNames[(pair * 37 + pair / 100 * 13 + 11) % 100];
    }
    return names;
}

} // namespace

const std::array<std::string, 600>& NameGenerator::NAMES() {
    // A function-local static is initialised once, even with concurrent first calls, and the
    // returned reference stays valid until program exit.
    static const std::array<std::string, 600> names = MakeNames();
    return names;
}

// The upper bound 600 is exclusive and must match the table size. Each list entry fills three
// slots, so it is drawn with a chance of 3 in 600.
std::string NameGenerator::GetName() {
    return NAMES()[static_cast<size_t>(engine::Random::Range(0, 600))];
}

} // namespace Orvane
