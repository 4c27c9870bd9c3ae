// The type table itself names its types by number and keeps its sets.
bool Table(int typeId) {
    return typeId == 170 || typeId == MT_Sine || typeId == MT_Saw;
}
